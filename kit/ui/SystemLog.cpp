/*
 * Logs each line as a Qt category warning, without added quotes.
 */
#include "kit/ui/SystemLog.h"

namespace kit::ui {

Q_LOGGING_CATEGORY(systemLogCategory, "system")

void systemLog(const QString& line) {
    qCWarning(systemLogCategory).noquote() << line;
}

} // namespace kit::ui
