// A program killed at any moment while it adds memos leaves a store that opens, decodes and holds
// every memo whose add was acknowledged as durable (Preferences::flush() returned true after the
// memo was handed over). A child process adds and edits memos through the same store calls the
// memo store makes, reporting each acknowledged memo to the test through a pipe; the test kills it
// with SIGKILL after a random number of acknowledgements, in the middle of the next add, and checks
// the store each time.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Tallowmark/model/Memo.hpp"
#include "platform/foundation/Preferences.hpp"
#include "support/ScratchFolder.hpp"

namespace {

using foundation::Preferences;
using tallowmark::Memo;
using tallowmark::MemoItem;

constexpr std::size_t kIdLength = 36;

MemoItem numbered(int run, int n) {
    MemoItem m;
    m.type = "1";
    m.text = "run " + std::to_string(run) + " memo " + std::to_string(n) + std::string(400, 'x');
    m.image = {""};
    m.tag = {""};
    m.createDate = foundation::Date::fromUnix(1714996800.0 + run * 1000.0 + n);
    return m;
}

// The child: adds memos newest first, now and then edits the newest, and acknowledges each
// durable add on `acks`. Never returns.
[[noreturn]] void addUntilKilled(const std::filesystem::path& file, int run, int acks) {
    Preferences prefs(file);
    prefs.keepAsElementsLater(Memo::kStorageKey);  // as loading the memo store does
    for (int n = 0;; ++n) {
        MemoItem memo = numbered(run, n);
        prefs.insertElementLater(Memo::kStorageKey, 0, tallowmark::encodeMemoItem(memo));
        if (n % 4 == 3) {
            memo.text += " (edited)";
            prefs.replaceElementLater(Memo::kStorageKey, 0, tallowmark::encodeMemoItem(memo));
        }
        if (!prefs.flush())
            _exit(2);
        std::string id = memo.id.uuidString();
        if (write(acks, id.data(), id.size()) != static_cast<ssize_t>(id.size()))
            _exit(3);
    }
}

class MemoStoreCrashTest : public testsupport::ScratchFolder {};

TEST_F(MemoStoreCrashTest, EveryAcknowledgedMemoSurvivesAKillAtAnyMoment) {
    const auto file = folder / "preferences.sqlite3";
    // The first runs may be killed while the collection written whole moves into rows.
    std::vector<MemoItem> start;
    for (int n = 0; n < 600; ++n)
        start.push_back(numbered(-1, 600 - n));
    { Preferences(file).setData(Memo::kStorageKey, tallowmark::encodeMemoItems(start)); }
    std::set<std::string> acknowledged;
    for (const auto& m : start)
        acknowledged.insert(m.id.uuidString());

    std::mt19937 random(20240506);
    constexpr int kRuns = 40;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            addUntilKilled(file, run, pipeEnds[1]);
        }
        close(pipeEnds[1]);
        auto readAck = [&] {
            char id[kIdLength];
            std::size_t got = 0;
            while (got < kIdLength) {
                ssize_t n = read(pipeEnds[0], id + got, kIdLength - got);
                if (n <= 0)
                    return false;
                got += static_cast<std::size_t>(n);
            }
            acknowledged.insert(std::string(id, kIdLength));
            return true;
        };
        int before = static_cast<int>(random() % 10);  // 0: killed while opening
        for (int i = 0; i < before; ++i)
            ASSERT_TRUE(readAck()) << "the child stopped adding";
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
        while (readAck()) {
        }  // acknowledgements sent just before the kill count as well
        close(pipeEnds[0]);

        Preferences reopened(file);
        auto bytes = reopened.data(Memo::kStorageKey);
        ASSERT_TRUE(bytes);
        auto items = tallowmark::decodeMemoItems(*bytes);
        ASSERT_TRUE(items) << "the stored collection does not decode";
        std::set<std::string> held;
        for (const auto& m : *items)
            held.insert(m.id.uuidString());
        ASSERT_EQ(held.size(), items->size()) << "a memo is stored twice";
        for (const auto& id : acknowledged)
            ASSERT_TRUE(held.count(id)) << "acknowledged memo " << id << " is lost";
    }
}

}  // namespace
