// The store's integrity check runs beside the first reads; whatever touches the store first (a
// read, a read of rows, a write, the question of an open problem) acts on its verdict before it
// hands anything out or writes: a store with a damaged page is set aside whole and what SQLite
// can still read of it goes into a fresh one, exactly as with one that fails to open. Once the rows
// of a large value are read, the store's file is no longer mapped into memory.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/ElementBatch.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/Preferences.hpp"
#include "support/ScratchFolder.hpp"

namespace fs = std::filesystem;
using foundation::Preferences;

namespace {

constexpr const char* kRowsKey = "rows";

class CountingReader : public foundation::ElementsReader {
  public:
    std::size_t sized(std::size_t) override { return 0; }
    bool take(foundation::ElementBatch& batch) override {
        elements += batch.count;
        return true;
    }
    std::size_t elements = 0;
};

std::string arrayOfLongTexts(std::size_t count) {
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) {
        out += (i ? ",\"" : "\"") + std::string(300, char('a' + i % 26)) + "\"";
    }
    return out + "]";
}

class PreferencesIntegrityTest : public testsupport::ScratchFolder {
  protected:
    fs::path file;
    void SetUp() override {
        ScratchFolder::SetUp();
        file = folder / "preferences.sqlite3";
        Preferences prefs(file);
        prefs.setString("setting", "kept");
        prefs.setData(kRowsKey, arrayOfLongTexts(600));
        prefs.keepAsElementsLater(kRowsKey);
        ASSERT_TRUE(prefs.flush());
    }

    // Breaks the first page of the rows' table, which opening the store does not read.
    std::string damageRows() {
        sqlite3* db = nullptr;
        int root = 0;
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'elements'", -1,
                           &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW)
            root = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        EXPECT_GT(root, 1);
        {
            std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
            out.seekp(std::streamoff(root - 1) * 4096);
            out.write("\xff\xff\xff\xff", 4);
        }
        return foundation::paths::readFile(file).value_or("");
    }

    std::vector<fs::path> setAside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            bool companion = name.ends_with("-wal") || name.ends_with("-shm");
            if (name.find(".unreadable-") != std::string::npos && !companion &&
                entry.is_regular_file())
                found.push_back(entry.path());
        }
        return found;
    }

    // The store's own file, not the index of its journal ("-shm"), which SQLite always maps.
    bool mapped() const {
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line)) {
            if (line.ends_with(" " + file.string()))
                return true;
        }
        return false;
    }
};

TEST_F(PreferencesIntegrityTest, WhateverTouchesADamagedStoreFirstFindsItSetAsideAndRecovered) {
    struct Case {
        const char* first;
        std::function<void(Preferences&)> touch;
    };
    const std::vector<Case> cases = {
        {"a read", [](Preferences& prefs) { EXPECT_EQ(prefs.string("setting"), "kept"); }},
        {"a read of rows",
         [](Preferences& prefs) {
             // What was read from the damaged store is not handed out.
             CountingReader reader;
             EXPECT_FALSE(prefs.readElements(kRowsKey, reader));
             EXPECT_EQ(reader.elements, 0u);
         }},
        {"a write",
         [](Preferences& prefs) {
             prefs.setString("after", "written");
             EXPECT_EQ(prefs.string("after"), "written");
         }},
        {"a deferred write",
         [](Preferences& prefs) {
             prefs.setDataLater("after", std::string("written"));
             EXPECT_TRUE(prefs.flush());
             EXPECT_EQ(prefs.data("after"), "written");
         }},
        {"the question of an open problem",
         [](Preferences& prefs) { EXPECT_FALSE(prefs.openProblem()); }},
        {"the question of a recovery",
         [](Preferences& prefs) { EXPECT_TRUE(prefs.takeRecovery()); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.first);
        SetUp();
        const std::string damaged = damageRows();
        testing::internal::CaptureStderr();
        {
            Preferences prefs(file);
            test.touch(prefs);
            EXPECT_EQ(prefs.string("setting"), "kept");  // carried over
            EXPECT_FALSE(prefs.openProblem());
        }
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("integrity check failed"), std::string::npos) << log;
        std::vector<fs::path> aside = setAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(foundation::paths::readFile(aside[0]), damaged);
        Preferences reopened(file);
        EXPECT_EQ(reopened.string("setting"), "kept");
        EXPECT_FALSE(reopened.takeRecovery());  // the fresh store is sound
        TearDown();
    }
}

TEST_F(PreferencesIntegrityTest, ASoundStoreIsReadWholeAndKeptWhereItIs) {
    Preferences prefs(file);
    CountingReader reader;
    ASSERT_TRUE(prefs.readElements(kRowsKey, reader));
    EXPECT_EQ(reader.elements, 600u);
    EXPECT_EQ(prefs.string("setting"), "kept");
    EXPECT_FALSE(prefs.openProblem());
    EXPECT_TRUE(setAside().empty());
}

TEST_F(PreferencesIntegrityTest, TheStoreIsNoLongerMappedOnceItsRowsAreRead) {
    Preferences prefs(file);
    EXPECT_EQ(prefs.string("setting"), "kept");
    EXPECT_TRUE(mapped());  // read through the map until then
    CountingReader reader;
    ASSERT_TRUE(prefs.readElements(kRowsKey, reader));
    EXPECT_FALSE(mapped());
    prefs.setString("setting", "changed");
    EXPECT_EQ(prefs.string("setting"), "changed");
    EXPECT_FALSE(mapped());
}

}  // namespace
