// A program killed at any moment while it adds or deletes memos leaves a store that opens, decodes
// and holds every memo whose add was acknowledged as durable (Preferences::flush() returned true
// after the memo was handed over), none whose deletion was, and each bulk deletion whole or not at
// all. A child process adds, edits and bulk-deletes memos through the same store calls the memo
// store makes, telling each durable change to the test through a pipe; the test kills it with
// SIGKILL after a random number of them, in the middle of the next change, and checks the store
// each time.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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

// What the child tells the test, one letter and a memo's identifier at a time.
enum class Told : char {
    Added = 'A',               // the memo's add is durable
    DeletionHandedOver = 'd',  // the memo is in a bulk deletion not yet durable
    Deleted = 'D',             // the bulk deletion that holds it is durable
};

MemoItem numbered(int run, int n) {
    MemoItem m;
    m.type = "1";
    m.text = "run " + std::to_string(run) + " memo " + std::to_string(n) + std::string(400, 'x');
    m.image = {""};
    m.tag = {""};
    m.createDate = foundation::Date::fromUnix(1714996800.0 + run * 1000.0 + n);
    return m;
}

void tell(int pipe, Told what, const std::string& id) {
    std::string record = static_cast<char>(what) + id;
    if (write(pipe, record.data(), record.size()) != static_cast<ssize_t>(record.size()))
        _exit(3);
}

// The child: adds memos newest first, now and then edits the newest, now and then deletes a few
// memos at once, and tells each durable change on `told`. Never returns.
[[noreturn]] void changeUntilKilled(const std::filesystem::path& file, int run, int told) {
    Preferences prefs(file);
    prefs.keepAsElementsLater(Memo::kStorageKey);  // as loading the memo store does
    auto stored = tallowmark::decodeMemoItems(prefs.data(Memo::kStorageKey).value_or("[]"));
    if (!stored)
        _exit(4);
    std::vector<std::string> ids;  // newest first, as stored
    for (const MemoItem& memo : *stored)
        ids.push_back(memo.id.uuidString());
    std::mt19937 random(static_cast<unsigned>(run));
    for (int n = 0;; ++n) {
        MemoItem memo = numbered(run, n);
        prefs.insertElementLater(Memo::kStorageKey, 0, tallowmark::encodeMemoItem(memo));
        if (n % 4 == 3) {
            memo.text += " (edited)";
            prefs.replaceElementLater(Memo::kStorageKey, 0, tallowmark::encodeMemoItem(memo));
        }
        if (!prefs.flush())
            _exit(2);
        ids.insert(ids.begin(), memo.id.uuidString());
        tell(told, Told::Added, ids.front());
        if (n % 3 != 2)
            continue;
        // A bulk deletion of three memos from anywhere in the collection.
        std::vector<std::size_t> chosen;
        while (chosen.size() < 3) {
            std::size_t index = random() % ids.size();
            if (std::find(chosen.begin(), chosen.end(), index) == chosen.end())
                chosen.push_back(index);
        }
        for (std::size_t index : chosen)
            tell(told, Told::DeletionHandedOver, ids[index]);
        prefs.removeElementsLater(Memo::kStorageKey, chosen);
        if (!prefs.flush())
            _exit(2);
        std::sort(chosen.begin(), chosen.end(), std::greater<>());
        for (std::size_t index : chosen) {
            tell(told, Told::Deleted, ids[index]);
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
}

class MemoStoreCrashTest : public testsupport::ScratchFolder {};

TEST_F(MemoStoreCrashTest, EveryAcknowledgedChangeSurvivesAKillAtAnyMoment) {
    const auto file = folder / "preferences.sqlite3";
    // The first runs may be killed while the collection written whole moves into rows.
    std::vector<MemoItem> start;
    for (int n = 0; n < 600; ++n)
        start.push_back(numbered(-1, 600 - n));
    { Preferences(file).setData(Memo::kStorageKey, tallowmark::encodeMemoItems(start)); }
    std::set<std::string> added;
    std::set<std::string> deletionHandedOver;  // the deletion not yet told durable
    std::set<std::string> deleted;
    for (const auto& m : start)
        added.insert(m.id.uuidString());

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
            changeUntilKilled(file, run, pipeEnds[1]);
        }
        close(pipeEnds[1]);
        // One told change; false once the child is gone.
        auto readTold = [&] {
            char record[1 + kIdLength];
            std::size_t got = 0;
            while (got < sizeof record) {
                ssize_t n = read(pipeEnds[0], record + got, sizeof record - got);
                if (n <= 0)
                    return false;
                got += static_cast<std::size_t>(n);
            }
            std::string id(record + 1, kIdLength);
            switch (static_cast<Told>(record[0])) {
                case Told::Added:
                    added.insert(id);
                    break;
                case Told::DeletionHandedOver:
                    deletionHandedOver.insert(id);
                    break;
                case Told::Deleted:
                    deletionHandedOver.erase(id);
                    deleted.insert(id);
                    break;
            }
            return true;
        };
        int before = static_cast<int>(random() % 30);  // 0: killed while opening
        for (int i = 0; i < before; ++i)
            ASSERT_TRUE(readTold()) << "the child stopped changing the store";
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
        while (readTold()) {
        }  // changes told just before the kill count as well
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
        for (const auto& id : deleted)
            ASSERT_FALSE(held.count(id)) << "memo " << id << " is back after its deletion";
        for (const auto& id : added) {
            if (!deleted.count(id) && !deletionHandedOver.count(id)) {
                ASSERT_TRUE(held.count(id)) << "acknowledged memo " << id << " is lost";
            }
        }
        // A bulk deletion the kill cut short is stored whole or not at all.
        std::size_t stillHeld = 0;
        for (const auto& id : deletionHandedOver)
            stillHeld += held.count(id);
        ASSERT_TRUE(stillHeld == 0 || stillHeld == deletionHandedOver.size())
            << stillHeld << " of " << deletionHandedOver.size()
            << " memos of one deletion are left";
        if (stillHeld == 0)
            deleted.insert(deletionHandedOver.begin(), deletionHandedOver.end());
        deletionHandedOver.clear();
    }
}

}  // namespace
