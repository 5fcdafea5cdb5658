/*
 * Tests the media worker pools. Jobs on both pools must run at a higher nice value than the main
 * thread. Background copies must report on the main thread in the order asked and must leave an
 * existing target untouched. Each test queues work, waits with waitForWorkersForTests, then runs
 * the main queue to deliver results.
 */
#include "platform/media/Workers.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <QThreadPool>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.hpp"
#include "platform/media/FileCopy.hpp"
#include "support/ScratchFolder.hpp"

namespace {

TEST(MediaWorkers, BackgroundWorkYieldsToTheMainThread) {
    // On Linux, getpriority with a thread id reads that thread's nice value. errno is cleared
    // first because -1 is also a valid result.
    auto niceOfThisThread = [] {
        errno = 0;
        return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    };
    const int mainNice = niceOfThisThread();
    for (QThreadPool* pool : {&media::decodeWorkers(), &media::copyWorkers()}) {
        std::vector<int> seen(4, mainNice);
        // Each of four jobs per pool records the nice value of the thread it ran on. A larger nice
        // value means lower priority, so each must exceed the main thread's.
        for (int& nice : seen)  // a pool thread keeps its priority from one job to the next
            media::startInBackground(*pool,
                                     [&nice, niceOfThisThread] { nice = niceOfThisThread(); });
        media::waitForWorkersForTests();
        for (int nice : seen)
            EXPECT_GT(nice, mainNice);
    }
    // Starting the pools must not have lowered the main thread.
    EXPECT_EQ(niceOfThisThread(), mainNice);
}

class BackgroundCopy : public testsupport::ScratchFolder {};

// Copies queued on the copy worker while the main thread goes on: each is told on the main
// thread, in the order asked, and a target already there is kept.
TEST_F(BackgroundCopy, CopiesOnTheWorkerAndTellsTheMainThreadInOrder) {
    // Two MiB plus three bytes, so the size is not a round multiple. Filling with i * 7 % 253
    // gives a pattern that a truncated or shifted copy would not match.
    std::string bytes(2 * 1024 * 1024 + 3, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 253);
    std::ofstream(folder / "source.bin", std::ios::binary) << bytes;
    // kept.bin already exists, so its copy must report false and keep "older".
    std::ofstream(folder / "kept.bin", std::ios::binary) << "older";
    const std::vector<std::string> targets = {"one.bin", "kept.bin", "two.bin"};
    std::vector<std::pair<std::string, bool>> told;
    for (const std::string& target : targets) {
        media::copyFileInBackground((folder / "source.bin").string(), (folder / target).string(),
                                    [&told, target](bool copied) {
                                        EXPECT_TRUE(foundation::MainQueue::isMainThread());
                                        told.emplace_back(target, copied);
                                    });
    }
    media::waitForWorkersForTests();
    foundation::MainQueue::runPending();

    const std::vector<std::pair<std::string, bool>> expected = {
        {"one.bin", true}, {"kept.bin", false}, {"two.bin", true}};
    EXPECT_EQ(told, expected);
    auto contents = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(contents(folder / "one.bin"), bytes);
    EXPECT_EQ(contents(folder / "two.bin"), bytes);
    EXPECT_EQ(contents(folder / "kept.bin"), "older");
}

}  // namespace
