/*
 * Runs an ArchiveJob over three 300000-byte files, each filled with one letter, into a per-test
 * folder under the data home, with time driven by the ManualTime base. The job writes on a worker
 * thread, and its progress and outcome callbacks only run when the test drains the main queue.
 * This lets each test stop at a chosen point: the worker done but the outcome not yet delivered.
 * The tests then check that cancelling, a full disk or destroying the job leave nothing in the
 * output folder.
 */
#include "platform/app/ArchiveJob.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "platform/foundation/MainQueue.hpp"
#include "support/FullDisk.hpp"
#include "support/ManualTime.hpp"
#include "support/ZipInspection.hpp"

namespace {

namespace fs = std::filesystem;
using app::ArchiveJob;
using app::ZipOutcome;

class ArchiveJobTest : public testsupport::ManualTime {
  protected:
    fs::path folder;
    std::vector<fs::path> files;
    std::optional<ZipOutcome> outcome;
    std::vector<double> progress;

    void SetUp() override {
        ManualTime::SetUp();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Named after the current test, so each test starts from and removes its own folder.
        folder =
            fs::path(std::getenv("XDG_DATA_HOME")) / (std::string("ArchiveJob.") + test->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "out");
        for (int i = 0; i < 3; ++i) {
            fs::path path = folder / ("part" + std::to_string(i) + ".bin");
            std::ofstream(path, std::ios::binary) << std::string(300000, char('a' + i));
            files.push_back(path);
        }
    }
    void TearDown() override {
        fs::remove_all(folder);
        ManualTime::TearDown();
    }
    // Both callbacks capture the fixture, so they only record into it; the job is always destroyed
    // before the fixture.
    std::unique_ptr<ArchiveJob> start() {
        return std::make_unique<ArchiveJob>(
            files, folder / "out" / "archive.zip",
            ArchiveJob::Callbacks{.progress = [this](double f) { progress.push_back(f); },
                                  .finished = [this](const ZipOutcome& o) { outcome = o; }});
    }
    // Lists every name in the output folder, so a leftover temporary or partial archive shows up
    // as an extra entry.
    std::vector<std::string> leftInOut() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder / "out"))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(ArchiveJobTest, WritesOnItsWorkerAndReportsOnTheMainQueue) {
    auto job = start();
    job->waitForWorker();
    // The worker has finished, yet the finished callback is still queued for the main thread.
    EXPECT_FALSE(outcome) << "the outcome waits for the main queue";
    foundation::MainQueue::runPending();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, ZipOutcome::Status::written) << outcome->error;
    EXPECT_TRUE(job->isFinished());
    EXPECT_EQ(leftInOut(), std::vector<std::string>{"archive.zip"}) << "no temporary file left";
    EXPECT_EQ(testsupport::unzipTest(folder / "out" / "archive.zip").exitCode, 0);
    ASSERT_FALSE(progress.empty());
    // Progress arrives as a non-decreasing series of at most 101 reports.
    EXPECT_LE(progress.size(), 101u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(ArchiveJobTest, CancelLeavesNoArchiveEvenWhenTheWorkerHadFinished) {
    auto job = start();
    // Cancelling after the worker is done must still remove the archive it already wrote.
    job->waitForWorker();  // the worker is done, its outcome not yet delivered
    job->cancel();
    foundation::MainQueue::runPending();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, ZipOutcome::Status::cancelled);
    EXPECT_TRUE(leftInOut().empty());
}

TEST_F(ArchiveJobTest, CancelRightAfterStartLeavesNothing) {
    auto job = start();
    job->cancel();
    job->waitForWorker();
    foundation::MainQueue::runPending();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, ZipOutcome::Status::cancelled);
    EXPECT_TRUE(leftInOut().empty());
}

TEST_F(ArchiveJobTest, AFailedWriteReportsWhyAndLeavesNothingHalfWritten) {
    std::unique_ptr<ArchiveJob> job;
    {
        // The full disk only lasts for this scope, while the worker writes; the outcome is
        // delivered after it ends.
        testsupport::FullDisk disk;
        job = start();
        job->waitForWorker();
    }
    foundation::MainQueue::runPending();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, ZipOutcome::Status::failed);
    EXPECT_FALSE(outcome->error.empty());
    EXPECT_TRUE(leftInOut().empty());
}

TEST_F(ArchiveJobTest, AJobGoneBeforeItsOutcomeLeavesNothing) {
    auto job = start();
    job->waitForWorker();
    // Destroying the job drops its queued outcome, so the callback never runs, and the written
    // archive is removed too.
    job.reset();
    foundation::MainQueue::runPending();
    EXPECT_FALSE(outcome);
    EXPECT_TRUE(leftInOut().empty());
}

}  // namespace
