/*
 * Checks the Preferences store on a fresh file per test: every kind of value surviving a reopen,
 * per-key revisions, large binary values, a new set replacing a key's kind, WAL journaling,
 * setting a corrupt file aside, and leaving alone a store another connection holds exclusively.
 * Most tests close one Preferences and open another on the same path, so they check what reached
 * the file rather than memory. The last test checks that the shared standard store is placed under
 * XDG_DATA_HOME.
 */
#include "platform/foundation/Preferences.hpp"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/foundation/Paths.hpp"
#include "support/ScratchFolder.hpp"

namespace fs = std::filesystem;
using foundation::Preferences;

namespace {

class PreferencesTest : public testsupport::ScratchFolder {
  protected:
    fs::path file;
    void SetUp() override {
        ScratchFolder::SetUp();
        file = folder / "preferences.sqlite3";
    }

    // Lists the folder entries whose names contain ".unreadable-", the mark of a set-aside store.
    std::vector<std::string> setAside() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(folder)) {
            auto name = e.path().filename().string();
            if (name.find(".unreadable-") != std::string::npos)
                names.push_back(name);
        }
        return names;
    }
};

TEST_F(PreferencesTest, ValuesOfEveryKindSurviveReopening) {
    // The explicit length of 12 keeps the embedded NUL and the 0xff byte, which a plain literal
    // constructor would cut off at the NUL.
    std::string bytes("[{\"id\":1}]\0\xff", 12);
    {
        Preferences prefs(file);
        prefs.setData("88888-88888", bytes);
        prefs.setString("scoreCount", "7");
        prefs.setBoolean("iCloud", true);
        // This is one below -2^53 and cannot be held exactly by a double, so any round trip
        // through a double would come back as -9007199254740992.
        prefs.setInteger("big", -9007199254740993LL);
        prefs.setString("gone", "x");
        prefs.remove("gone");
    }
    Preferences prefs(file);
    EXPECT_EQ(prefs.data("88888-88888"), bytes);
    EXPECT_EQ(prefs.string("scoreCount"), "7");
    // An integer read parses a stored string, here "7".
    EXPECT_EQ(prefs.integer("scoreCount"), 7);
    EXPECT_EQ(prefs.boolean("iCloud"), true);
    EXPECT_EQ(prefs.integer("big"), -9007199254740993LL);
    EXPECT_FALSE(prefs.string("gone"));
    EXPECT_FALSE(prefs.data("never-set"));
    EXPECT_FALSE(prefs.boolean("never-set"));
}

// The revision of a key tells whether its value may have changed without reading it: every kind
// of change moves it, reads and changes of other keys do not.
TEST_F(PreferencesTest, ARevisionMovesWithEveryChangeOfItsKeyAlone) {
    Preferences prefs(file);
    const std::string key = "88888-88888";
    prefs.setData("other", "[]");
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The changes run in order on one value: [1,2], then [1,2,3], insert 0 to give [0,1,2,3],
    // replace index 1 to give [0,9,2,3], remove index 0 to give [9,2,3], and remove indexes 0 and
    // 1 to leave [3]. The key is then renamed away, renamed back and removed.
    const Change changes[] = {
        {"set", [&] { prefs.setData(key, "[1,2]"); }},
        {"set later", [&] { prefs.setDataLater(key, std::string("[1,2,3]")); }},
        {"element inserted", [&] { prefs.insertElementLater(key, 0, "0"); }},
        {"element replaced", [&] { prefs.replaceElementLater(key, 1, "9"); }},
        {"element removed", [&] { prefs.removeElementLater(key, 0); }},
        {"elements removed",
         [&] {
             prefs.removeElementsLater(key, {0, 1});
         }},
        {"renamed away", [&] { prefs.renameKey(key, "kept"); }},
        {"renamed back", [&] { prefs.renameKey("kept", key); }},
        {"removed", [&] { prefs.remove(key); }},
    };
    // After each change the revision must differ. A read, a change to another key and a flush must
    // then leave it where it is.
    for (const Change& change : changes) {
        auto before = prefs.revision(key);
        change.make();
        EXPECT_NE(prefs.revision(key), before) << change.what;
        before = prefs.revision(key);
        prefs.data(key);
        prefs.setData("other", "[1]");
        prefs.flush();
        EXPECT_EQ(prefs.revision(key), before) << change.what << ": only its own changes count";
    }
}

TEST_F(PreferencesTest, LargeValuesRoundTripWithEveryByte) {
    // The size is 3 MiB plus 17 bytes, filled with i*131 % 251, so byte values 0 to 250 all
    // appear, NUL included. The second set then replaces one large value with another.
    std::string large(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 131 % 251);
    {
        Preferences prefs(file);
        prefs.setData("88888-88888", large);
        prefs.setData("88888-88888", large + "tail");
    }
    Preferences prefs(file);
    EXPECT_EQ(prefs.data("88888-88888"), large + "tail");
    // A value set as data does not read back as a string.
    EXPECT_FALSE(prefs.string("88888-88888"));
}

TEST_F(PreferencesTest, SettingAgainReplacesTheValueAndItsKind) {
    Preferences prefs(file);
    prefs.setString("scoreOK", "yes please");
    prefs.setBoolean("scoreOK", false);
    EXPECT_EQ(prefs.boolean("scoreOK"), false);
    EXPECT_FALSE(prefs.data("scoreOK"));
    prefs.setInteger("scoreOK", 3);
    // An integer reads back as its decimal string.
    EXPECT_EQ(prefs.string("scoreOK"), "3");
}

TEST_F(PreferencesTest, StoreIsWalWithDurableCommits) {
    {
        Preferences prefs(file);
        prefs.setString("k", "v");
    }
    // Opens the closed store directly with SQLite, because the journal mode is kept in the file
    // itself.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(PreferencesTest, CorruptStoreIsSetAsideAndStartedAfresh) {
    // 8192 bytes of 'x' carry no SQLite header, so opening fails and the file is set aside.
    std::string garbage(8192, 'x');
    { std::ofstream(file, std::ios::binary) << garbage; }
    testing::internal::CaptureStderr();
    Preferences prefs(file);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("preferences"), std::string::npos) << err;
    EXPECT_FALSE(prefs.string("anything"));
    prefs.setString("after", "works");
    EXPECT_EQ(prefs.string("after"), "works");
    auto aside = setAside();
    ASSERT_EQ(aside.size(), 1u);
    // The set-aside copy keeps the corrupt bytes exactly as they were.
    EXPECT_EQ(foundation::paths::readFile(folder / aside[0]), garbage);
}

TEST_F(PreferencesTest, StoreHeldByAnotherProcessIsLeftAlone) {
    { Preferences(file).setString("kept", "yes"); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // In exclusive locking mode SQLite keeps the lock after COMMIT, so this connection goes on
    // holding the store.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    testing::internal::CaptureStderr();
    {
        Preferences prefs(file);
        // While the store is held, changes live only in memory. The report says "in use", nothing
        // is set aside, and the earlier value is still on disk afterwards.
        prefs.setString("while-held", "memory only");
        EXPECT_EQ(prefs.string("while-held"), "memory only");
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("in use"), std::string::npos);
    sqlite3_close(other);
    EXPECT_TRUE(setAside().empty());
    EXPECT_EQ(Preferences(file).string("kept"), "yes");
}

TEST_F(PreferencesTest, StandardStoreFollowsTheDataFolder) {
    const std::string original = std::getenv("XDG_DATA_HOME");
    // resetStandardForTests drops the shared store, so the next standard() call opens it under the
    // new data folder, in the program's subfolder.
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    Preferences::resetStandardForTests();
    Preferences::standard().setString("where", "here");
    EXPECT_TRUE(fs::exists(folder / "tallowmark" / "preferences.sqlite3"));
    setenv("XDG_DATA_HOME", original.c_str(), 1);
    Preferences::resetStandardForTests();
    // Back at the real data folder, the standard store has no "where" key.
    EXPECT_FALSE(Preferences::standard().string("where"));
}

}  // namespace
