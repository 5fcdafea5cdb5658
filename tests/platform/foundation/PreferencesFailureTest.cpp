// A store on a full disk: opening it leaves it as it is and says why; a deferred write that fails
// is kept, readable, reported, retried with everything after it and stored once space returns.
// A store left with many free pages gives them back when it opens.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Paths.hpp"
#include "platform/foundation/Preferences.hpp"
#include "support/FullDisk.hpp"
#include "support/ScratchFolder.hpp"

namespace fs = std::filesystem;
using foundation::Preferences;
using testsupport::FullDisk;

namespace {

class PreferencesFailureTest : public testsupport::ScratchFolder {
  protected:
    fs::path file;
    void SetUp() override {
        ScratchFolder::SetUp();
        file = folder / "preferences.sqlite3";
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::int64_t pragma(const char* name) const {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, (std::string("PRAGMA ") + name).c_str(), -1, &statement, nullptr);
        std::int64_t value =
            sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }
};

// Each start on a full disk used to take the store for damaged and move another copy aside.
TEST_F(PreferencesFailureTest, StoreThatCannotOpenOnAFullDiskIsLeftInPlace) {
    { Preferences(file).setString("kept", "yes"); }
    auto before = names();
    auto bytes = foundation::paths::readFile(file);
    for (int start = 0; start < 2; ++start) {
        testing::internal::CaptureStderr();
        {
            FullDisk full;
            Preferences prefs(file);
            ASSERT_TRUE(prefs.openProblem());
            EXPECT_FALSE(prefs.openProblem()->empty());
            EXPECT_FALSE(prefs.string("kept"));
            prefs.setString("meanwhile", "in memory");
            EXPECT_EQ(prefs.string("meanwhile"), "in memory");
        }
        testing::internal::GetCapturedStderr();
    }
    // Only SQLite's own companions (shared memory, an empty journal) may have appeared.
    auto companion = [](const std::string& n) {
        return n.ends_with("-shm") || n.ends_with("-wal");
    };
    auto after = names();
    std::erase_if(after, companion);
    std::erase_if(before, companion);
    EXPECT_EQ(after, before);
    EXPECT_EQ(foundation::paths::readFile(file), bytes);
    Preferences reopened(file);
    EXPECT_FALSE(reopened.openProblem());
    EXPECT_EQ(reopened.string("kept"), "yes");
    EXPECT_FALSE(reopened.string("meanwhile"));
}

TEST_F(PreferencesFailureTest, FailedWritesAreKeptReportedRetriedAndStoredOnceSpaceReturns) {
    Preferences prefs(file);
    prefs.setData("list", "[1]");
    std::mutex reportsMutex;
    std::vector<std::pair<std::string, std::string>> reports;
    prefs.setWriteProblemHandler([&](const std::string& key, const std::string& problem) {
        std::lock_guard lock(reportsMutex);
        reports.emplace_back(key, problem);
    });
    testing::internal::CaptureStderr();
    {
        FullDisk full;
        prefs.insertElementLater("list", 0, "0");
        EXPECT_FALSE(prefs.flush());
        prefs.insertElementLater("list", 2, "2");
        prefs.setDataLater("whole", std::string(300 * 1024, 'w'));  // a file of its own
        EXPECT_FALSE(prefs.flush());
        EXPECT_EQ(prefs.data("list"), "[0,1,2]");
        EXPECT_EQ(prefs.data("whole")->size(), 300u * 1024);
    }
    testing::internal::GetCapturedStderr();
    {
        std::lock_guard lock(reportsMutex);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.front().first, "list");
        EXPECT_FALSE(reports.front().second.empty());
    }
    prefs.insertElementLater("list", 3, "3");
    // A retry already under way when space returned may still fail and be told; the next stores.
    EXPECT_TRUE(prefs.flush() || prefs.flush());
    {
        std::lock_guard lock(reportsMutex);
        EXPECT_EQ(reports.back().second, "");  // the recovery is told as well
    }
    Preferences reopened(file);
    EXPECT_EQ(reopened.data("list"), "[0,1,2,3]");
    EXPECT_EQ(reopened.data("whole"), std::string(300 * 1024, 'w'));
}

// Values that once lived in the database and left it (for files of their own, or removed) leave
// free pages behind; they go back to the file system when the store opens.
TEST_F(PreferencesFailureTest, FreePagesAreGivenBackWhenTheStoreOpens) {
    {
        Preferences prefs(file);
        for (int i = 0; i < 24; ++i)
            prefs.setData("value" + std::to_string(i), std::string(200 * 1024, 'v'));
        for (int i = 0; i < 24; ++i)
            prefs.remove("value" + std::to_string(i));
        prefs.setString("kept", "yes");
    }
    ASSERT_GT(pragma("freelist_count") * pragma("page_size"), 2 << 20);
    {
        Preferences prefs(file);
        EXPECT_EQ(prefs.string("kept"), "yes");
    }
    EXPECT_EQ(pragma("freelist_count"), 0);
    EXPECT_LT(fs::file_size(file), 256u * 1024);
}

// What waits for a key's changes (a deleted memo's pictures) runs only once they are durable, and
// the changes not durable yet are counted (for the question at quit).
TEST_F(PreferencesFailureTest, AnActionWaitingForChangesRunsOnlyOnceTheyAreStored) {
    Preferences prefs(file);
    std::atomic<int> ran = 0;
    prefs.whenDurable("list", [&] { ++ran; });
    EXPECT_EQ(ran, 1) << "nothing was waiting to be stored";
    testing::internal::CaptureStderr();
    {
        FullDisk full;
        prefs.insertElementLater("list", 0, "1");
        prefs.insertElementLater("list", 1, "2");
        prefs.setDataLater("other", std::string("whole"));
        prefs.whenDurable("list", [&] { ++ran; });
        EXPECT_FALSE(prefs.flush());
        EXPECT_FALSE(prefs.flush());
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(prefs.unsavedChanges(), 3u);
    }
    testing::internal::GetCapturedStderr();
    // A retry already under way when space returned may still fail and be told; the next stores.
    EXPECT_TRUE(prefs.flush() || prefs.flush());
    EXPECT_EQ(ran, 2) << "the flush returned before the action ran";
    EXPECT_EQ(prefs.unsavedChanges(), 0u);
    EXPECT_EQ(prefs.data("list"), "[1,2]");
}

// A change that is dropped (it needs an array where there is none) or replaced by a direct set
// is never stored: what waited for it never runs, whether asked for before or after the drop, even
// once later changes of its key are stored.
TEST_F(PreferencesFailureTest, WhatWaitsForAChangeNeverStoredNeverRuns) {
    Preferences prefs(file);
    std::atomic<int> early = 0;
    std::atomic<int> late = 0;
    prefs.setData("text", "{\"no\":\"array\"}");
    prefs.removeElementLater("text", 0);
    prefs.whenDurable("text", [&] { ++early; });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(prefs.flush()) << "the dropped change was not told";
    // Asked for once the drop is known: the change it waits for is still the dropped one.
    prefs.whenDurable("text", [&] { ++early; });
    {
        FullDisk full;
        prefs.insertElementLater("list", 0, "1");
        prefs.whenDurable("list", [&] { ++early; });
        EXPECT_FALSE(prefs.flush());
        // Replaced while its write still fails, so that no retry can store it first.
        prefs.setData("list", "[2]");
    }
    testing::internal::GetCapturedStderr();
    for (const char* key : {"text", "list"}) {
        prefs.setDataLater(key, std::string("[3]"));
        prefs.whenDurable(key, [&] { ++late; });
    }
    EXPECT_TRUE(prefs.flush());
    EXPECT_EQ(early, 0);
    EXPECT_EQ(late, 2);
    EXPECT_EQ(prefs.data("list"), "[3]");
}

}  // namespace
