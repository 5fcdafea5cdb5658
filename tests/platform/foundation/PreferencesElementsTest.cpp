// A JSON array value kept one row per element: reads return the whole array in the same bytes
// before and after the writer stored each change, and after reopening; a value written whole by
// an earlier program becomes rows without losing a byte, and its file goes.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Preferences.hpp"
#include "support/ScratchFolder.hpp"

namespace fs = std::filesystem;
using foundation::Preferences;

namespace {

// Uses preferences.sqlite3 in a scratch folder; large whole values live as files in
// preferences.values beside it.
class PreferencesElementsTest : public testsupport::ScratchFolder {
  protected:
    fs::path file;
    void SetUp() override {
        ScratchFolder::SetUp();
        file = folder / "preferences.sqlite3";
    }

    // Returns zero when the values folder does not exist yet, so a store that never kept a large
    // value counts none.
    std::size_t valueFileCount() const {
        std::error_code error;
        fs::path values = folder / "preferences.values";
        if (!fs::exists(values, error))
            return 0;
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(values), {}));
    }

    // Opens the database on its own connection and counts rows of the elements table for key,
    // giving -1 if the query yields no row.
    std::int64_t rowsOf(const std::string& key) const {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM elements WHERE key = ?1", -1, &statement,
                           nullptr);
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        std::int64_t count =
            sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return count;
    }
};

// One element change: Insert and Replace carry an element as JSON text, while Remove uses only the
// index.
struct Change {
    enum { Insert, Replace, Remove } op;
    std::size_t index;
    std::string element;
};

// Hands a Change to the matching deferred element call, so a table of cases can replay any
// sequence.
void handOver(Preferences& prefs, const std::string& key, const Change& change) {
    switch (change.op) {
        case Change::Insert:
            prefs.insertElementLater(key, change.index, change.element);
            break;
        case Change::Replace:
            prefs.replaceElementLater(key, change.index, change.element);
            break;
        case Change::Remove:
            prefs.removeElementLater(key, change.index);
            break;
    }
}

TEST_F(PreferencesElementsTest, ChangesReadTheSameBeforeAfterStoringAndAfterReopening) {
    struct Case {
        const char* name;
        std::optional<std::string> start;  // written whole first, as an earlier program did
        std::vector<Change> changes;
        std::string expected;
    };
    const std::string big(300 * 1024, 'x');  // a start value large enough for a file of its own
    // An index past the end appends on insert, so 5 into an empty list gives one element and 5
    // into five elements gives a sixth at the end. On replace and remove it is ignored, as 7 and 9
    // show against [1,2,3,4], which becomes ["two",3]. Output is compact JSON without spaces.
    const Case cases[] = {
        {"absent", std::nullopt, {{Change::Insert, 0, "1"}}, "[1]"},
        {"empty",
         "[]",
         {{Change::Insert, 5, "\"a\""}, {Change::Insert, 0, "\"b\""}},
         "[\"b\",\"a\"]"},
        {"front, middle, end",
         "[{\"a\":1},\"x\",[2,3]]",
         {{Change::Insert, 0, "0"}, {Change::Insert, 2, "\"m\""}, {Change::Insert, 5, "9"}},
         "[0,{\"a\":1},\"m\",\"x\",[2,3],9]"},
        {"replace and remove",
         "[1,2,3,4]",
         {{Change::Replace, 1, "\"two\""},
          {Change::Remove, 0, ""},
          {Change::Remove, 2, ""},
          {Change::Replace, 7, "\"none\""},
          {Change::Remove, 9, ""}},
         "[\"two\",3]"},
        {"large start",
         "[\"" + big + "\",1]",
         {{Change::Insert, 1, "\"between\""}},
         "[\"" + big + "\",\"between\",1]"},
    };
    // Each case uses its own key and is read before flush, after it, and from a fresh store, and
    // must give the same bytes each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = std::string("list-") + c.name;
        {
            Preferences prefs(file);
            if (c.start)
                prefs.setData(key, *c.start);
            for (const Change& change : c.changes)
                handOver(prefs, key, change);
            EXPECT_EQ(prefs.data(key), c.expected);
            ASSERT_TRUE(prefs.flush());
            EXPECT_EQ(prefs.data(key), c.expected);
        }
        EXPECT_EQ(Preferences(file).data(key), c.expected);
        // At least one row shows the value is kept as elements, not whole.
        EXPECT_GT(rowsOf(key), 0);
    }
    EXPECT_EQ(valueFileCount(), 0u);  // the large start value's file went once it was rows
}

TEST_F(PreferencesElementsTest, KeepingAsElementsMovesAWholeValueIntoRowsOnly) {
    // Three elements, the middle one large enough that setData keeps the value as a file, as the
    // count of 1 confirms.
    const std::string array =
        "[{\"id\":\"a\"}," + std::string("\"") + std::string(300 * 1024, 'y') + "\",3]";
    Preferences prefs(file);
    prefs.setData("list", array);
    prefs.setData("text", "not an array");
    ASSERT_EQ(valueFileCount(), 1u);
    // Only the array becomes rows; a non-array value stays whole, and an absent key gets nothing.
    for (const char* key : {"list", "text", "absent"})
        prefs.keepAsElementsLater(key);
    ASSERT_TRUE(prefs.flush());
    EXPECT_EQ(prefs.data("list"), array);
    // One row per element of the three-element array.
    EXPECT_EQ(rowsOf("list"), 3);
    EXPECT_EQ(valueFileCount(), 0u);
    EXPECT_EQ(prefs.data("text"), "not an array");
    EXPECT_FALSE(prefs.data("absent"));  // nothing was written for it
}

TEST_F(PreferencesElementsTest, AWholeValueSetLaterIsSplitAgainOrStoredWhole) {
    Preferences prefs(file);
    prefs.insertElementLater("list", 0, "1");
    // A whole value set later replaces the earlier pending insert and is split again, so the
    // insert of 6 lands before 7 and 8. Whitespace is dropped when read: [6,7,8].
    prefs.setDataLater("list", "[ 7 , 8 ]");
    prefs.insertElementLater("list", 0, "6");
    EXPECT_EQ(prefs.data("list"), "[6,7,8]");
    ASSERT_TRUE(prefs.flush());
    EXPECT_EQ(rowsOf("list"), 3);
    // A direct whole value that is not an array removes the rows and is stored whole.
    prefs.setData("list", "{\"no\":\"array\"}");
    EXPECT_EQ(rowsOf("list"), 0);
    EXPECT_EQ(Preferences(file).data("list"), "{\"no\":\"array\"}");
}

// A whole list set over rows keeps the rows it shares at its beginning and end and rewrites the
// rest; the positions kept in memory must follow, or the next change would land elsewhere.
TEST_F(PreferencesElementsTest, AWholeListOverRowsReadsRightAndTakesTheNextChange) {
    const std::string start = "[\"a\",\"b\",\"c\",\"d\",\"e\"]";
    struct Case {
        std::string whole;
        std::string afterInsertAt1;
    };
    // New lists sharing a prefix, a suffix, both, neither, a repeated start, or nothing at all.
    // Inserting 0 at index 1 must land right after the new first element each time.
    const Case cases[] = {
        {"[\"a\",\"b\",\"x\",\"c\",\"d\",\"e\"]", "[\"a\",0,\"b\",\"x\",\"c\",\"d\",\"e\"]"},
        {"[\"a\",\"e\"]", "[\"a\",0,\"e\"]"},
        {"[\"x\",\"y\"]", "[\"x\",0,\"y\"]"},
        {"[\"new\",\"a\",\"b\",\"c\",\"d\",\"e\",\"last\"]",
         "[\"new\",0,\"a\",\"b\",\"c\",\"d\",\"e\",\"last\"]"},
        {"[\"a\",\"b\",\"a\",\"b\",\"c\",\"d\",\"e\"]",
         "[\"a\",0,\"b\",\"a\",\"b\",\"c\",\"d\",\"e\"]"},
        {start, "[\"a\",0,\"b\",\"c\",\"d\",\"e\"]"},
        {"[]", "[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whole);
        // Each case starts from a fresh database, removing SQLite's -wal and -shm files with it.
        fs::remove(file);
        fs::remove(file.string() + "-wal");
        fs::remove(file.string() + "-shm");
        Preferences prefs(file);
        prefs.setData("list", start);
        prefs.keepAsElementsLater("list");
        prefs.removeElementLater("list", 9);  // keeps its positions in memory
        ASSERT_TRUE(prefs.flush());
        // A direct whole set over rows, read back unchanged before any further change.
        prefs.setData("list", c.whole);
        EXPECT_EQ(prefs.data("list"), c.whole);
        prefs.insertElementLater("list", 1, "0");
        ASSERT_TRUE(prefs.flush());
        EXPECT_EQ(Preferences(file).data("list"), c.afterInsertAt1);
    }
}

// Inserting again and again between the same two neighbours uses up the room between their
// positions; the rows are then renumbered without losing their order.
TEST_F(PreferencesElementsTest, ManyInsertsInOneGapKeepTheirOrder) {
    std::string expected = "[\"first\"";
    {
        Preferences prefs(file);
        // These two inserts make [first, last]; each later insert at 1 lands right after first, so
        // the order runs 79 down to 0.
        prefs.insertElementLater("list", 0, "\"last\"");
        prefs.insertElementLater("list", 0, "\"first\"");
        for (int i = 0; i < 80; ++i) {
            prefs.insertElementLater("list", 1, std::to_string(i));
            // Flushes when i is 0, 7, 14 and so on, mixing stored rows with waiting inserts in the
            // same gap.
            if (i % 7 == 0) {
                ASSERT_TRUE(prefs.flush());
            }
        }
        ASSERT_TRUE(prefs.flush());
    }
    for (int i = 79; i >= 0; --i)
        expected += "," + std::to_string(i);
    expected += ",\"last\"]";
    EXPECT_EQ(Preferences(file).data("list"), expected);
}

TEST_F(PreferencesElementsTest, RenamingMovesRowsAndRefusesATakenKey) {
    Preferences prefs(file);
    prefs.insertElementLater("list", 0, "1");
    prefs.setString("taken", "t");
    // Refused, because the target key already holds a value.
    EXPECT_FALSE(prefs.renameKey("list", "taken"));
    // Refused, because there is nothing to move.
    EXPECT_FALSE(prefs.renameKey("absent", "other"));
    // The waiting insert on list moves too, so moved reads [1] and list is empty.
    ASSERT_TRUE(prefs.renameKey("list", "moved"));
    EXPECT_FALSE(prefs.data("list"));
    EXPECT_EQ(prefs.data("moved"), "[1]");
    // With list free again, a new insert starts a separate list there, leaving moved unchanged.
    prefs.insertElementLater("list", 0, "2");
    ASSERT_TRUE(prefs.flush());
    EXPECT_EQ(Preferences(file).data("moved"), "[1]");
    EXPECT_EQ(Preferences(file).data("list"), "[2]");
}

}  // namespace
