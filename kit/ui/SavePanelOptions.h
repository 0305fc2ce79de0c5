#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kit::ui {

// How a save panel is set up.
struct SavePanelOptions {
    QString title;
    QString prompt;          // the text of the accept button; empty keeps the panel's own
    QString directory;       // where the panel opens; empty: the current folder
    QString suggestedName;   // put into the name field
    QStringList nameFilters; // "Word documents (*.doc)"
    QString defaultSuffix;   // added when the chosen name has none
    // Shown below the file list while the panel is open; it stays the caller's, who reads its
    // state once the panel has closed.
    QWidget* accessory = nullptr;
};

} // namespace kit::ui
