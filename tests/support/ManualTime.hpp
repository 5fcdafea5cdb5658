#pragma once
// A fixture base for tests that drive the main queue by hand: the clock stands still at a fixed
// wall time until the test advances it, and nothing queued by one test survives into the next.

#include <gtest/gtest.h>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/MainQueue.hpp"

namespace testsupport {

class ManualTime : public ::testing::Test {
  protected:
    static constexpr double kStartWallTime = 1714996800.0;  // 2024-05-06 12:00:00 UTC

    void SetUp() override {
        foundation::MainQueue::discardAllForTests();
        foundation::Clock::useManual(kStartWallTime);
    }
    void TearDown() override {
        foundation::MainQueue::discardAllForTests();
        foundation::Clock::useSystem();
    }

    // Moves both clocks forward and runs whatever came due; returns the number of blocks run.
    static int advance(double seconds) {
        foundation::Clock::advance(seconds);
        return foundation::MainQueue::runPending();
    }
};

}  // namespace testsupport
