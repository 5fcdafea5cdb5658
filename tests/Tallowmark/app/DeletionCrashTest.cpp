// A program killed at any moment while it deletes memos with pictures never leaves a stored memo
// without its pictures: a memo's folder goes only once the store holds its deletion. The test
// program runs itself again as the child (a fresh process with a store of its own), which deletes
// memos one by one and in bulk through the conversation's deletion, telling the test of each stored
// deletion, and of each deletion handed over, through a pipe; the test kills it after a random
// number of them, while a deletion is being stored or just after, and checks the store.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <QDBusConnection>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Tallowmark/app/MemoDeletion.hpp"
#include "Tallowmark/app/MemoFolder.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "support/MemoBuilder.hpp"
#include "support/ScratchFolder.hpp"

namespace {

namespace fs = std::filesystem;
using foundation::Preferences;
using tallowmark::Memo;
using tallowmark::MemoItem;

constexpr const char* kDataVariable = "TALLOWMARK_DELETION_CRASH_DATA";
constexpr const char* kAcksVariable = "TALLOWMARK_DELETION_CRASH_ACKS";
constexpr const char* kFirstRoundVariable = "TALLOWMARK_DELETION_CRASH_FIRST_ROUND";
constexpr int kMemos = 400;

// Where the program keeps its store and documents, given the data folder.
fs::path pictureOf(const fs::path& data, const MemoItem& memo) {
    return data / "tallowmark/Documents/Images" / memo.id.uuidString() / "photo.jpg";
}

fs::path storeIn(const fs::path& data) {
    return data / "tallowmark/preferences.sqlite3";
}

// The child's part: deletes the newest memo again and again, every third time three memos at
// once, acknowledging each deletion.
TEST(DeletionCrashChild, DeletesUntilKilled) {
    const char* data = std::getenv(kDataVariable);
    const char* acks = std::getenv(kAcksVariable);
    if (!data || !acks)
        GTEST_SKIP() << "run by DeletionCrashTest only";
    setenv("XDG_DATA_HOME", data, 1);
    Preferences::resetStandardForTests();
    notify::NotificationCenter reminders({.storeFile = fs::path(data) / "notifications.sqlite3",
                                          .connection = QDBusConnection(QString()),
                                          .watchSystemClock = false});
    tallowmark::MemoDeletion::useReminderCenter(&reminders);
    Memo store{tallowmark::FolderItem{}};
    int pipe = std::atoi(acks);
    const char* firstRound = std::getenv(kFirstRoundVariable);
    auto tell = [pipe](char what) {
        if (write(pipe, &what, 1) != 1)
            _exit(3);
    };
    for (int round = firstRound ? std::atoi(firstRound) : 0; !store.items().empty(); ++round) {
        const auto& items = store.items();
        if (round % 3 == 2 && items.size() >= 3) {
            // A bulk deletion of the newest, a middle and the oldest memo, in one change.
            std::vector<std::string> chosen{items.front().id.uuidString(),
                                            items[items.size() / 2].id.uuidString(),
                                            items.back().id.uuidString()};
            if (tallowmark::MemoDeletion::deleteMemos(store, chosen, nullptr) != 3)
                _exit(5);
        } else if (!tallowmark::MemoDeletion::deleteMemo(store, 0, nullptr)) {
            _exit(5);
        }
        // Handed over: its write is under way, and whatever the deletion started at once is done.
        tallowmark::MemoFolder::waitForRemovals();
        tell('d');
        Preferences::flushAll();  // one deletion after another, each as the user confirms it
        tell('D');
    }
    Preferences::flushAll();
    _exit(0);
}

class DeletionCrashTest : public testsupport::ScratchFolder {
  protected:
    std::vector<MemoItem> memos;

    void SetUp() override {
        ScratchFolder::SetUp();
        for (int n = 0; n < kMemos; ++n) {
            MemoItem memo =
                testsupport::memoOf("2", "photo " + std::to_string(n), 1714996800.0 - n);
            fs::create_directories(pictureOf(folder, memo).parent_path());
            std::ofstream(pictureOf(folder, memo)) << "picture " << n;
            memos.push_back(memo);
        }
        Preferences store(storeIn(folder));
        store.setData(Memo::kStorageKey, tallowmark::encodeMemoItems(memos));
    }

    // Starts the child, its first deletion a bulk one when `bulkFirst`; returns its pid and the
    // read end of its acknowledgements.
    std::pair<pid_t, int> startChild(bool bulkFirst) {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        pid_t child = fork();
        if (child == 0) {
            ::close(ends[0]);
            setenv(kDataVariable, folder.c_str(), 1);
            setenv(kAcksVariable, std::to_string(ends[1]).c_str(), 1);
            setenv(kFirstRoundVariable, bulkFirst ? "2" : "0", 1);
            execl("/proc/self/exe", "child", "--gtest_filter=DeletionCrashChild.*", nullptr);
            _exit(4);
        }
        ::close(ends[1]);
        return {child, ends[0]};
    }

    // Every memo the store holds still has its picture; returns how many it holds.
    std::size_t checkStore() {
        Preferences reopened(storeIn(folder));
        auto bytes = reopened.data(Memo::kStorageKey);
        EXPECT_TRUE(bytes);
        auto items = tallowmark::decodeMemoItems(bytes.value_or("[]"));
        EXPECT_TRUE(items) << "the stored collection does not decode";
        std::size_t lost = 0;
        for (const MemoItem& memo : items.value_or(std::vector<MemoItem>{}))
            lost += !fs::exists(pictureOf(folder, memo));
        EXPECT_EQ(lost, 0u) << "stored memos whose pictures are gone";
        return items ? items->size() : 0;
    }
};

// Another program holding the store's write lock: the child's deletions cannot be stored while
// it is held, as on a slow or failing disk.
class StoreLockHolder {
  public:
    explicit StoreLockHolder(const fs::path& file) {
        sqlite3_open(file.c_str(), &db_);
        sqlite3_busy_timeout(db_, 10000);
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~StoreLockHolder() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    StoreLockHolder(const StoreLockHolder&) = delete;
    StoreLockHolder& operator=(const StoreLockHolder&) = delete;
    bool held() const { return held_; }

  private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// Every other run kills at a random moment; the runs between kill the child during its first
// deletion (by turns a single and a bulk one) while its write cannot be stored.
TEST_F(DeletionCrashTest, AStoredMemoKeepsItsPicturesWhenKilledWhileDeleting) {
    std::mt19937 random(20261213);
    std::size_t left = kMemos;
    for (int run = 0; run < 16 && left > 0; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::optional<StoreLockHolder> held;
        int before = 1;  // the first deletion handed over
        if (run % 2 == 1) {
            held.emplace(storeIn(folder));
            ASSERT_TRUE(held->held());
        } else {
            // An odd count kills just after a deletion was handed over, while it is being stored.
            before = 1 + static_cast<int>(random() % 50);
        }
        auto [child, acks] = startChild(run % 4 == 3);
        ASSERT_GT(child, 0);
        char byte;
        for (int i = 0; i < before && read(acks, &byte, 1) == 1; ++i) {
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ::close(acks);
        held.reset();
        left = checkStore();
        if (HasFailure())
            return;
    }
    EXPECT_LT(left, std::size_t(kMemos)) << "nothing was ever deleted";
}

}  // namespace
