#pragma once
// Helpers for tests of the cloud folder: a scratch folder per test, and settling the background
// worker together with the main queue without sleeping.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/cloud/Worker.hpp"
#include "platform/foundation/MainQueue.hpp"

namespace testsupport {

// Runs the worker and the main queue in turn until neither has anything left to do.
inline void settleCloud() {
    do {
        cloud::Worker::waitUntilIdle();
    } while (foundation::MainQueue::runPending() > 0 || cloud::Worker::pendingJobs() > 0);
}

// A fresh folder under the test program's private data folder, removed afterwards.
class CloudScratchFolder : public ::testing::Test {
  protected:
    std::filesystem::path scratch;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch = std::filesystem::path(std::getenv("XDG_DATA_HOME")) /
                  (std::string("scratch-") + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
        scratch = std::filesystem::canonical(scratch);
    }
    void TearDown() override {
        settleCloud();
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
};

}  // namespace testsupport
