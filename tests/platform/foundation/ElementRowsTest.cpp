// The rows of an array kept element by element: a change near the start of a large key, made by a
// store just opened, reads the few rows around it and not every position of the key; changes
// anywhere, with the positions loaded or not, leave the rows in the order a plain list would.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/ElementRows.hpp"

using foundation::ElementRows;

namespace {

class ElementRowsTest : public ::testing::Test {
  protected:
    sqlite3* db = nullptr;

    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        std::string why;
        ASSERT_TRUE(ElementRows::create(db, why)) << why;
    }

    void TearDown() override { sqlite3_close(db); }

    void exec(const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
    }

    // `count` rows of "list" holding 0, 1, 2... at evenly spaced positions from `first` on.
    void storeNumbers(int count, const std::string& first = "0") {
        exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
             std::to_string(count - 1) +
             ") INSERT INTO elements(key, position, bytes) "
             "SELECT 'list', " +
             first + " + i * 4294967296, CAST(i AS TEXT) FROM n");
    }

    std::vector<std::string> stored(ElementRows& rows) {
        std::string joined;
        std::string why;
        EXPECT_TRUE(rows.readJoined("list", joined, why)) << why;
        std::vector<std::string> elements;
        std::string current;
        for (char c : joined.substr(1, joined.size() - 2)) {
            if (c == ',') {
                elements.push_back(current);
                current.clear();
            } else {
                current.push_back(c);
            }
        }
        if (joined.size() > 2)
            elements.push_back(current);
        return elements;
    }
};

// Stops SQLite once a statement has run more than a few thousand steps of its program: reading
// every position of 200,000 rows takes about a million.
int stopWhenSpent(void* left) {
    return --*static_cast<int*>(left) < 0 ? 1 : 0;
}

TEST_F(ElementRowsTest, AChangeNearTheStartOfALargeKeyReadsOnlyTheRowsAroundIt) {
    constexpr int kRows = 200000;
    storeNumbers(kRows);
    struct Change {
        enum { Insert, Replace, Remove } op;
        std::size_t index;
        const char* bytes;
    };
    const Change changes[] = {
        {Change::Insert, 0, "\"top\""},   {Change::Insert, 0, "\"newer\""},
        {Change::Replace, 3, "\"two\""},  {Change::Remove, 1, nullptr},
        {Change::Insert, 2, "\"mid\""},   {Change::Remove, 900, nullptr},
        {Change::Replace, 1000, "\"r\""},
    };
    ElementRows rows(db);  // as a store just opened: no position in memory
    std::string why;
    ASSERT_TRUE(rows.prepared(why)) << why;
    int left = 0;
    sqlite3_progress_handler(db, 1000, stopWhenSpent, &left);
    exec("BEGIN");
    for (const Change& change : changes) {
        SCOPED_TRACE(change.index);
        left = 20;
        bool done =
            change.op == Change::Insert    ? rows.insert("list", change.index, change.bytes, why)
            : change.op == Change::Replace ? rows.replace("list", change.index, change.bytes, why)
                                           : rows.remove("list", change.index, why);
        ASSERT_TRUE(done) << why;
    }
    exec("COMMIT");
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    std::vector<std::string> expected{"\"newer\"", "0", "\"mid\"", "\"two\"", "2", "3"};
    std::vector<std::string> now = stored(rows);
    ASSERT_EQ(now.size(), static_cast<std::size_t>(kRows + 1));
    EXPECT_EQ(std::vector<std::string>(now.begin(), now.begin() + 6), expected);
    EXPECT_EQ(now[899], "897");
    EXPECT_EQ(now[900], "899");  // 898 went
    EXPECT_EQ(now[1000], "\"r\"");
    EXPECT_EQ(now[1001], "1000");
}

// Random changes at the start, in the middle and past the end of a key of a few thousand rows,
// through positions read near the start or loaded whole, with what was loaded dropped now and
// then, as a rolled-back transaction or a new store drops it: the rows always read as a list
// given the same changes.
TEST_F(ElementRowsTest, ChangesAnywhereKeepTheOrderOfAPlainList) {
    constexpr int kRows = 3000;
    storeNumbers(kRows);
    std::vector<std::string> list;
    for (int i = 0; i < kRows; ++i)
        list.push_back(std::to_string(i));
    ElementRows rows(db);
    std::mt19937 random(7);
    std::string why;
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        std::size_t index = random() % 3 == 0 ? random() % 8 : random() % (list.size() + 3);
        std::string bytes = "\"" + std::to_string(step) + "\"";
        switch (random() % 3) {
            case 0:
                ASSERT_TRUE(rows.insert("list", index, bytes, why)) << why;
                list.insert(
                    list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())),
                    bytes);
                break;
            case 1:
                ASSERT_TRUE(rows.replace("list", index, bytes, why)) << why;
                if (index < list.size())
                    list[index] = bytes;
                break;
            default:
                ASSERT_TRUE(rows.remove("list", index, why)) << why;
                if (index < list.size())
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        }
        if (step % 50 == 0)
            rows.forget();
    }
    EXPECT_EQ(stored(rows), list);
    EXPECT_EQ(stored(*std::make_unique<ElementRows>(db)), list);
}

// Inserts at the front use up the room below the first position, and inserts between the same
// two neighbours the room between them; the rows are then renumbered in order.
TEST_F(ElementRowsTest, InsertsWhereNoRoomIsLeftRenumberInOrder) {
    struct Case {
        const char* name;
        std::string firstPosition;
        std::size_t index;
    };
    const Case cases[] = {
        {"front", "-9223372036854775807", 0},
        {"between", "0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM elements");
        storeNumbers(3, c.firstPosition);
        std::vector<std::string> list{"0", "1", "2"};
        std::string why;
        for (int i = 0; i < 70; ++i) {
            ElementRows rows(db);  // nothing in memory at each insert
            std::string bytes = "\"n" + std::to_string(i) + "\"";
            ASSERT_TRUE(rows.insert("list", c.index, bytes, why)) << why;
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(c.index), bytes);
        }
        ElementRows rows(db);
        EXPECT_EQ(stored(rows), list);
    }
}

}  // namespace
