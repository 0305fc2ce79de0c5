#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace kit::ui {

// Where a window goes within a screen's available area: `frame` (the window with its title bar and
// border) shrunk to fit, then centred when asked, else moved just enough to lie inside.
QRect fitFrame(const QRect& frame, const QRect& available, bool centre);

// Places a window for its first show and remembers where the user puts it, as desktop programs do.
// With an autosave name, the frame saved under it for the window's screen comes back when it still
// fits there; otherwise (and with no name) the window keeps its size, shrunk to the screen's
// available area, centred when asked. From then on its size and place are saved under the name, per
// screen (settings "Windows/<name>/<screen>"), as the user moves and resizes it.
void placeWindow(QWidget* window, const QString& autosaveName, bool centre);

} // namespace kit::ui
