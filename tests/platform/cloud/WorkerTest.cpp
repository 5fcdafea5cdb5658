/*
 * Tests cloud::Worker. It runs jobs off the main thread in the order they were submitted and hands
 * each result to a completion that runs later on the main queue. waitUntilIdle waits only for the
 * jobs, so the results appear only after testsupport::settleCloud pumps the main queue. A job that
 * throws must not stop later jobs.
 */
#include "platform/cloud/Worker.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CloudPump.hpp"

namespace {

TEST(Worker, RunsJobsInOrderOffTheMainThreadAndReportsOnIt) {
    std::vector<int> order;
    std::vector<bool> jobOnMain;
    std::vector<bool> doneOnMain;
    for (int i = 0; i < 5; ++i) {
        cloud::Worker::run(
            [i, &jobOnMain] {
                jobOnMain.push_back(foundation::MainQueue::isMainThread());
                return i;
            },
            [&](int result) {
                order.push_back(result);
                doneOnMain.push_back(foundation::MainQueue::isMainThread());
            });
    }
    cloud::Worker::waitUntilIdle();
    // At this point all five jobs have run, but no completion has.
    EXPECT_TRUE(order.empty()) << "results wait for the main queue";
    EXPECT_EQ(cloud::Worker::pendingJobs(), 0u);
    testsupport::settleCloud();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(jobOnMain, std::vector<bool>(5, false));
    EXPECT_EQ(doneOnMain, std::vector<bool>(5, true));
}

TEST(Worker, AJobThatThrowsDoesNotStopTheOthers) {
    bool ranAfter = false;
    cloud::Worker::run([] { throw std::runtime_error("disk on fire"); });
    cloud::Worker::run([&] { ranAfter = true; });
    testsupport::settleCloud();
    EXPECT_TRUE(ranAfter);
}

}  // namespace
