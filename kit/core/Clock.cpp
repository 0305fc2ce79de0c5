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

void Clock::setNow(const QDateTime& fixed) {
    fixedNow() = fixed;
}

} // namespace kit
