#pragma once

#include <QString>

class QWidget;

// The top-level window of that object name once it shows, waiting for it as a person would; null
// when it never shows.
QWidget* shownPanel(const QString& objectName);
