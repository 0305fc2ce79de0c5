#pragma once

#include <QDateTime>

namespace kit {

// The program's notion of "now"; tests set it to make dates and timers deterministic.
class Clock {
public:
    static QDateTime now();
    // An invalid date gives the real clock back.
    static void setNow(const QDateTime& fixed);
};

} // namespace kit
