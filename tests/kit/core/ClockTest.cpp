/*
 * Pins the clock to a set time, then releases it with a null QDateTime.
 */
#include "kit/core/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, AFixedTimeHoldsUntilReleased) {
    const QDateTime fixed(QDate(2024, 3, 15), QTime(10, 30));
    kit::Clock::setNow(fixed);
    EXPECT_EQ(kit::Clock::now(), fixed);
    kit::Clock::setNow(QDateTime());
    // Two clock readings are compared, so a few seconds of difference are allowed.
    EXPECT_LE(qAbs(kit::Clock::now().secsTo(QDateTime::currentDateTime())), 5);
}

} // namespace
