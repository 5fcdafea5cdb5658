/*
 * Tests foundation::MainQueue, which runs blocks on the main thread. async queues a block for a
 * later turn, asyncAfter and schedule queue one due after a delay, cancel drops a scheduled one,
 * and runPending runs what is ready and returns how many ran. The first tests use the ManualTime
 * fixture, whose advance returns how many blocks came due and ran. The event-loop tests run a real
 * Qt loop with a ten-second timer that exits with 1, so a failure ends the test instead of hanging
 * it.
 */
#include "platform/foundation/MainQueue.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/ManualTime.hpp"

using foundation::MainQueue;

namespace {

class MainQueueTest : public testsupport::ManualTime {};

TEST_F(MainQueueTest, RunsBlocksOnALaterTurnInFifoOrder) {
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        MainQueue::async([&order, i] { order.push_back(i); });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(MainQueue::runPending(), 5);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(MainQueue::runPending(), 0);
}

TEST_F(MainQueueTest, BlocksQueuedWhileRunningRunInTheSamePump) {
    std::vector<std::string> order;
    MainQueue::async([&] {
        order.push_back("outer");
        MainQueue::async([&] { order.push_back("inner"); });
    });
    MainQueue::async([&] { order.push_back("second"); });
    EXPECT_EQ(MainQueue::runPending(), 3);
    // Blocks queued while the pump runs still run in the same runPending call, after the blocks
    // already waiting; the count of 3 includes inner.
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "second", "inner"}));
}

TEST_F(MainQueueTest, DelayedBlocksComeDueWhenTheClockAdvances) {
    std::vector<std::string> order;
    MainQueue::asyncAfter(2.0, [&] { order.push_back("two"); });
    MainQueue::asyncAfter(1.0, [&] { order.push_back("one"); });
    MainQueue::async([&] { order.push_back("now"); });
    EXPECT_EQ(MainQueue::runPending(), 1);
    // No time has passed, so the earliest delay is still the full 1.0. Once nothing is left
    // pending, secondsUntilNextDue is negative.
    EXPECT_DOUBLE_EQ(MainQueue::secondsUntilNextDue(), 1.0);
    EXPECT_EQ(advance(0.999), 0);
    // Together, the two steps reach the 1.0 delay, and the first delayed block runs at that
    // moment.
    EXPECT_EQ(advance(0.001), 1);
    EXPECT_EQ(advance(5.0), 1);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "one", "two"}));
    EXPECT_LT(MainQueue::secondsUntilNextDue(), 0);
}

TEST_F(MainQueueTest, CancelledBlocksNeverRun) {
    bool ran = false;
    auto ticket = MainQueue::schedule(1.0, [&] { ran = true; });
    MainQueue::cancel(ticket);
    EXPECT_EQ(advance(2.0), 0);
    EXPECT_FALSE(ran);
}

TEST_F(MainQueueTest, BlocksFromOtherThreadsRunOnTheMainThread) {
    std::vector<bool> onMain;
    std::thread worker([&] {
        EXPECT_FALSE(MainQueue::isMainThread());
        for (int i = 0; i < 100; ++i) {
            MainQueue::async([&] { onMain.push_back(MainQueue::isMainThread()); });
        }
    });
    worker.join();
    EXPECT_TRUE(MainQueue::isMainThread());
    // Blocks queued from the worker wait until the main thread pumps, and all 100 run there.
    EXPECT_EQ(MainQueue::runPending(), 100);
    EXPECT_EQ(onMain, std::vector<bool>(100, true));
}

// The application never calls runPending(): the Qt event loop must wake for queued blocks, also
// when they are queued from another thread while the loop is idle.
TEST(MainQueueOnEventLoop, EventLoopRunsBlocksQueuedFromAnotherThread) {
    // Empties the queue so that blocks left by earlier tests do not run inside this loop.
    MainQueue::discardAllForTests();
    QEventLoop loop;
    bool ran = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    guard.start(10000);
    std::thread worker([&] {
        MainQueue::async([&] {
            ran = MainQueue::isMainThread();
            loop.exit(0);
        });
    });
    int result = loop.exec();
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ran);
}

TEST(MainQueueOnEventLoop, EventLoopRunsDelayedBlocksWhenDue) {
    MainQueue::discardAllForTests();
    QEventLoop loop;
    std::vector<int> order;
    // The delay is queued from the first turn: queued beside it, a turn that came late (a slow
    // start under the sanitizers) found both due and could run either first.
    MainQueue::async([&] {
        order.push_back(1);
        MainQueue::asyncAfter(0.02, [&] {
            order.push_back(2);
            loop.exit(0);
        });
    });
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 0);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace

namespace {

// A block that queues another on every turn must not keep the event loop from its other work.
TEST(MainQueueOnEventLoop, BlocksQueuedDuringATurnWaitForTheNextTurn) {
    MainQueue::discardAllForTests();
    QEventLoop loop;
    int turns = 0;
    bool otherEventSeen = false;
    // again queues itself until the zero-delay timer fires. If queued blocks ran in the same turn,
    // the loop would never reach that timer, and the guard would end the loop with 1.
    std::function<void()> again = [&] {
        ++turns;
        if (otherEventSeen) {
            loop.exit(0);
            return;
        }
        MainQueue::async(again);
    };
    MainQueue::async(again);
    QTimer::singleShot(0, &loop, [&] { otherEventSeen = true; });
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 0);
    EXPECT_GE(turns, 1);
    // Drops any again block still queued when the guard ended the loop, since it captures this
    // test's locals.
    MainQueue::discardAllForTests();
}

}  // namespace
