/*
 * Drives RepeatingTimer with a manual clock through advance. Each test checks one rule: the first
 * tick comes one interval after the timer is made, one advance gives at most one tick however many
 * intervals it spans, and no tick follows cancel, destruction, or the tick itself destroying the
 * timer.
 */
#include "platform/foundation/RepeatingTimer.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "support/ManualTime.hpp"

using foundation::MainQueue;
using foundation::RepeatingTimer;

namespace {

class RepeatingTimerTest : public testsupport::ManualTime {};

TEST_F(RepeatingTimerTest, TicksOncePerIntervalStartingOneIntervalLater) {
    int ticks = 0;
    RepeatingTimer timer(1.0, [&] { ++ticks; });
    // Making the timer queues nothing that can run at once.
    EXPECT_EQ(MainQueue::runPending(), 0);
    advance(0.5);
    EXPECT_EQ(ticks, 0);
    advance(0.5);
    EXPECT_EQ(ticks, 1);
    for (int i = 0; i < 3; ++i)
        advance(1.0);
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(timer.isRunning());
}

TEST_F(RepeatingTimerTest, MissedTicksAreNotMadeUp) {
    int ticks = 0;
    RepeatingTimer timer(1.0, [&] { ++ticks; });
    // A 5.5-interval advance still gives one tick. The next tick comes a full interval after that
    // late one, not at the missed 6.0 mark.
    advance(5.5);  // the main thread was busy for five intervals
    EXPECT_EQ(ticks, 1);
    advance(0.999);
    EXPECT_EQ(ticks, 1);
    advance(0.001);
    EXPECT_EQ(ticks, 2);
}

TEST_F(RepeatingTimerTest, CancelAndDestructionStopTheTicks) {
    int cancelledTicks = 0;
    int destroyedTicks = 0;
    RepeatingTimer cancelled(1.0, [&] { ++cancelledTicks; });
    auto destroyed = std::make_unique<RepeatingTimer>(1.0, [&] { ++destroyedTicks; });
    advance(1.0);
    cancelled.cancel();
    destroyed.reset();
    advance(3.0);
    EXPECT_EQ(cancelledTicks, 1);
    EXPECT_EQ(destroyedTicks, 1);
    EXPECT_FALSE(cancelled.isRunning());
}

TEST_F(RepeatingTimerTest, ATickMayDestroyItsOwnTimer) {
    int ticks = 0;
    std::unique_ptr<RepeatingTimer> timer;
    timer = std::make_unique<RepeatingTimer>(1.0, [&] {
        ++ticks;
        // The tick destroys its own timer, so the second advance finds nothing to run and timer is
        // left null.
        timer.reset();
    });
    advance(1.0);
    advance(1.0);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer, nullptr);
}

}  // namespace
