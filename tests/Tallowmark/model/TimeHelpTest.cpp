/*
 * Drives TimeHelp on the ManualTime fixture's clock, where advance moves time forward by the given
 * seconds. start begins calling back once a second with the tick's date. canceller holds the
 * running ticks, and resetting it or destroying the TimeHelp stops them.
 */
#include "Tallowmark/model/TimeHelp.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/ManualTime.hpp"

using tallowmark::TimeHelp;

namespace {

class TimeHelpTest : public testsupport::ManualTime {};

TEST_F(TimeHelpTest, TicksEverySecondWithTheTicksDate) {
    TimeHelp ticker;
    EXPECT_FALSE(ticker.canceller);
    std::vector<double> dates;
    ticker.start([&](foundation::Date d) { dates.push_back(d.unixTime()); });
    advance(0.5);
    EXPECT_TRUE(dates.empty());
    advance(0.5);
    advance(1.0);
    // Ticks fall one and two seconds after the start wall time, not at the half seconds.
    EXPECT_EQ(dates, (std::vector<double>{kStartWallTime + 1, kStartWallTime + 2}));
}

TEST_F(TimeHelpTest, StartingTwiceKeepsOneRhythm) {
    TimeHelp ticker;
    int first = 0, second = 0;
    ticker.start([&](foundation::Date) { ++first; });
    advance(0.4);
    ticker.start([&](foundation::Date) { ++second; });
    for (int i = 0; i < 6; ++i)
        advance(0.5);
    // The second start replaces the first callback, which never runs.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 3);
}

TEST_F(TimeHelpTest, CancellingOrReleasingStopsAndARestartBeginsAfresh) {
    int ticks = 0;
    TimeHelp ticker;
    ticker.start([&](foundation::Date) { ++ticks; });
    advance(1.0);
    ticker.canceller.reset();
    advance(3.0);
    EXPECT_EQ(ticks, 1);
    ticker.start([&](foundation::Date) { ++ticks; });
    // The restart counts a full second from itself: nothing at 0.9 s, one tick at 1.0 s.
    advance(0.9);
    EXPECT_EQ(ticks, 1);
    advance(0.1);
    EXPECT_EQ(ticks, 2);

    auto released = std::make_unique<TimeHelp>();
    int releasedTicks = 0;
    released->start([&](foundation::Date) { ++releasedTicks; });
    // Destroying the helper before any tick leaves its callback uncalled.
    released.reset();
    advance(2.0);
    EXPECT_EQ(releasedTicks, 0);
}

}  // namespace
