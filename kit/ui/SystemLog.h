#pragma once

#include <QLoggingCategory>
#include <QString>

namespace kit::ui {

// The category of the lines meant for the system log ("system").
Q_DECLARE_LOGGING_CATEGORY(systemLogCategory)

// Writes one line to the system log: a warning of the "system" category, which Qt sends to standard
// error and, for a program started from the desktop, the session's journal.
void systemLog(const QString& line);

} // namespace kit::ui
