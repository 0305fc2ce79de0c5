/*
 * Supplies the current moment, or a fixed one once set, and the system's time zone, kept after the
 * first request and used to work out local years.
 */
#include "kit/core/Clock.h"

namespace kit {

namespace {

QDateTime& fixedNow() {
    static QDateTime fixed;
    return fixed;
}

} // namespace

QDateTime Clock::now() {
    const QDateTime& fixed = fixedNow();
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

const QTimeZone& Clock::zone() {
    static const QTimeZone system = QTimeZone::systemTimeZone();
    return system;
}

int Clock::localYear(const QDateTime& moment) {
    if (moment.timeSpec() == Qt::LocalTime) return moment.date().year();
    const QDate day = moment.toUTC().date();
    // 23:30 UTC on 31 December is already next year at UTC+1, so both days around the boundary go
    // through the zone.
    const bool nearNewYear = (day.month() == 12 && day.day() == 31) || (day.month() == 1 && day.day() == 1);
    return nearNewYear ? moment.toTimeZone(zone()).date().year() : day.year();
}

void Clock::setNow(const QDateTime& fixed) {
    fixedNow() = fixed;
}

} // namespace kit
