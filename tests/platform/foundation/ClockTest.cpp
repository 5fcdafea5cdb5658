/*
 * Tests that foundation::Clock switches between system time and a manual time that moves only
 * through advance. Also tests Date's conversion between Unix seconds and seconds since its
 * reference date, which the numbers put 978307200 Unix seconds in. Each test restores the system
 * clock with useSystem.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Date.hpp"

using foundation::Clock;
using foundation::Date;

TEST(Clock, ManualClockStandsStillUntilAdvanced) {
    Clock::useManual(1700000000.0);
    double start = Clock::monotonic();
    EXPECT_DOUBLE_EQ(Clock::now(), 1700000000.0);
    Clock::advance(2.5);
    EXPECT_DOUBLE_EQ(Clock::now(), 1700000002.5);
    EXPECT_DOUBLE_EQ(Clock::monotonic() - start, 2.5);
    Clock::useSystem();
    EXPECT_FALSE(Clock::isManual());
}

TEST(Date, ConvertsBetweenReferenceDateAndUnixTime) {
    Date d = Date::fromUnix(978307200.0 + 10.25);
    EXPECT_DOUBLE_EQ(d.sinceReferenceDate, 10.25);
    EXPECT_DOUBLE_EQ(d.unixTime(), 978307210.25);
    Clock::useManual(978307200.0);
    EXPECT_DOUBLE_EQ(Date::now().sinceReferenceDate, 0.0);
    Clock::useSystem();
}
