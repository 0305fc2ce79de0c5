#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace kit {

// The program's notion of "now"; tests set it to make dates and timers deterministic.
class Clock {
public:
    static QDateTime now();
    // An invalid date gives the real clock back.
    static void setNow(const QDateTime& fixed);
    // The system's zone, read once. Dates are shown through its own tables: the C library's local
    // time re-reads the zone file for every date.
    static const QTimeZone& zone();
};

} // namespace kit
