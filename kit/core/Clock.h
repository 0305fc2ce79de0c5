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
    // The year of a moment in that zone. No zone is a day from UTC, so only a moment within a day
    // of a new year needs the zone's tables.
    static int localYear(const QDateTime& moment);
};

} // namespace kit
