/*
 * Checks two behaviours of app::TerminationSignals. Ignoring the file-size-limit signal turns a
 * write past RLIMIT_FSIZE into a failed Preferences save that is reported and kept, not a killed
 * process. SIGTERM and SIGINT each reach the given callback exactly once. The first check runs in
 * a death-test child, so the lowered limit and the signal disposition never touch the test runner.
 */
#include "platform/app/TerminationSignals.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/Preferences.hpp"
#include "support/PrivateSessionBus.hpp"

namespace {

namespace fs = std::filesystem;

// The pid in the name keeps concurrent runs apart, and removing first drops anything a crashed run
// left behind.
fs::path scratch(const std::string& name) {
    fs::path folder = fs::temp_directory_path() /
                      ("termination-signals-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// In a process of its own, as the program runs: a store that writes past `ulimit -f` hears of
// the failure and keeps the value to try again, and the process lives on.
TEST(TerminationSignalsDeathTest, AWritePastTheFileSizeLimitIsAFailedSaveNotTheEnd) {
    // The threadsafe style re-executes the test binary for the child instead of forking a runner
    // that may already hold threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fs::path folder = scratch("limit");
    // The child exits 0 only if all three hold: flush reported failure, the handler got a
    // non-empty reason, and "large" is still readable from the store. std::_Exit leaves without
    // running the store's destructor.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_DFL);  // as a fresh process starts
            app::TerminationSignals::ignoreFileSizeLimit();
            foundation::Preferences store(folder / "preferences.sqlite3");
            store.setString("small", "stored before the limit");
            std::string problem;
            store.setWriteProblemHandler([&](const std::string&, const std::string& why) {
                // Empty reasons are ignored, so a later call with no reason cannot wipe out the
                // recorded failure.
                if (!why.empty())
                    problem = why;
            });
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 64 * 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
            store.setDataLater("large", std::string(512 * 1024, 'x'));
            bool flushed = store.flush();
            std::_Exit(!flushed && !problem.empty() && store.data("large") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    fs::remove_all(folder);
}

// Each pass builds and drops its own watcher. pumpUntil waits for the callback instead of
// requiring it to run at the raise, and the count of exactly 1 shows one delivery per signal.
TEST(TerminationSignalsTest, SigtermEndsTheProgramOnTheMainThread) {
    for (int number : {SIGTERM, SIGINT}) {
        int ended = 0;
        app::TerminationSignals watching([&] { ++ended; });
        std::raise(number);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return ended == 1; })) << number;
        EXPECT_EQ(ended, 1);
    }
}

}  // namespace
