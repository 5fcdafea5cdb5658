// The memos read straight from their rows are those the whole stored array decodes to, oldest
// first, however many batches and threads read them. A row that is not a memo is kept aside by
// itself, byte for byte, and said in a notice, while every other memo loads; a row of two memos
// loads both. Rows out of date order load sorted, as a whole array does.

#include "Tallowmark/model/MemoRows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItems.hpp"
#include "platform/foundation/Preferences.hpp"
#include "support/FreshData.hpp"
#include "support/MemoBuilder.hpp"

using foundation::Preferences;
using tallowmark::Memo;
using tallowmark::MemoItem;
using testsupport::mixedCollection;
using testsupport::textsOf;

namespace {

class MemoRowsTest : public testsupport::FreshData {
  protected:
    static void storeAsRows(const std::string& array) {
        auto& prefs = Preferences::standard();
        prefs.setData(Memo::kStorageKey, array);
        prefs.keepAsElementsLater(Memo::kStorageKey);
        ASSERT_TRUE(prefs.flush());
    }
};

TEST_F(MemoRowsTest, RowsReadAsTheWholeArrayDecodesOldestFirst) {
    // Up to several batches of rows, read on several threads.
    for (std::size_t count : {0u, 1u, 999u, 6000u}) {
        SCOPED_TRACE(count);
        auto items = mixedCollection(count);
        storeAsRows(tallowmark::encodeMemoItems(items));
        auto& prefs = Preferences::standard();
        auto rows = tallowmark::readMemoRows(prefs, Memo::kStorageKey);
        ASSERT_TRUE(rows);
        auto whole = tallowmark::decodeMemoItems(*prefs.data(Memo::kStorageKey));
        ASSERT_TRUE(whole);
        std::reverse(whole->begin(), whole->end());
        EXPECT_TRUE(rows->oldestFirst == *whole);
        EXPECT_TRUE(rows->unreadable.empty());
        EXPECT_GE(rows->oldestFirst.capacity(), tallowmark::MemoItems::capacityFor(count));

        Memo store{tallowmark::FolderItem{}};
        EXPECT_TRUE(store.items() == items);
    }
}

// The memo's field `name` given the raw JSON `value` instead.
std::string withField(const std::string& memo, const std::string& name, const std::string& value) {
    std::string field = "\"" + name + "\":";
    std::size_t begin = memo.find(field) + field.size();
    std::size_t end = begin;
    if (memo[begin] == '"') {
        end = memo.find('"', begin + 1) + 1;
    } else {
        end = memo.find_first_of(",}", begin);
    }
    return memo.substr(0, begin) + value + memo.substr(end);
}

TEST_F(MemoRowsTest, EachUnreadableRowIsKeptAsideAloneAndEveryOtherMemoLoads) {
    auto items = mixedCollection(1001);
    const std::string memo = tallowmark::encodeMemoItem(items[500]);
    const struct {
        const char* name;
        std::string row;  // in place of the memo at 500
    } cases[] = {
        {"a NUL inside", memo.substr(0, 20) + std::string(1, '\0') + memo.substr(20)},
        {"an id of garbage", "{\"id\":garbage"},
        {"an empty row", ""},
        {"null", "null"},
        {"an empty array", "[]"},
        {"a number", "1"},
        {"a closing bracket", "]"},
        {"nesting 200,000 deep", std::string(200000, '[') + std::string(200000, ']')},
        {"a number beyond a double", "1e400"},
        {"a date of NaN", withField(memo, "createDate", "\"NaN\"")},
        {"a lone surrogate", withField(memo, "text", "\"\\ud800\"")},
        {"an object for the text", withField(memo, "text", "{}")},
        {"a memo cut short", memo.substr(0, memo.size() / 2)},
        {"a memo and one cut short", memo + "," + memo.substr(0, memo.size() / 2)},
    };
    auto expected = items;
    expected.erase(expected.begin() + 500);
    const std::string backupKey = "88888-88888.unreadable-20240506T120000Z-row501";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& prefs = Preferences::standard();
        prefs.remove(backupKey);
        storeAsRows(tallowmark::encodeMemoItems(items));
        prefs.replaceElementLater(Memo::kStorageKey, 500, c.row);
        ASSERT_TRUE(prefs.flush());

        testing::internal::CaptureStderr();
        Memo store{tallowmark::FolderItem{}};
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(textsOf(store.items()), textsOf(expected));
        EXPECT_EQ(prefs.data(backupKey), c.row);  // byte for byte
        EXPECT_NE(store.storeNotice().find(backupKey), std::string::npos) << store.storeNotice();
        EXPECT_NE(store.storeNotice().find("1000 memos"), std::string::npos) << store.storeNotice();

        // The row is out of the collection for good, and positions are those of the memos.
        store.removeItem(0);
        ASSERT_TRUE(Preferences::standard().flush());
        Preferences::resetStandardForTests();
        Memo reopened{tallowmark::FolderItem{}};
        EXPECT_EQ(reopened.storeNotice(), "");
        EXPECT_EQ(textsOf(reopened.items()),
                  textsOf(std::vector<MemoItem>(expected.begin() + 1, expected.end())));
    }
}

// A row holding two memos loads both; the rows are written again one memo each before anything
// else, so that deleting by position removes the memo shown there.
TEST_F(MemoRowsTest, ARowOfTwoMemosLoadsBothAndDeletionsHitTheMemoShown) {
    auto items = mixedCollection(1001);
    auto& prefs = Preferences::standard();
    storeAsRows(tallowmark::encodeMemoItems(items));
    prefs.replaceElementLater(
        Memo::kStorageKey, 500,
        tallowmark::encodeMemoItem(items[500]) + "," + tallowmark::encodeMemoItem(items[501]));
    prefs.removeElementLater(Memo::kStorageKey, 501);
    ASSERT_TRUE(prefs.flush());
    Preferences::resetStandardForTests();

    Memo store{tallowmark::FolderItem{}};
    EXPECT_EQ(textsOf(store.items()), textsOf(items));
    EXPECT_EQ(store.storeNotice(), "");
    for (std::size_t index : {900u, 502u, 501u}) {
        store.removeItem(index);
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    }
    ASSERT_TRUE(Preferences::standard().flush());
    Preferences::resetStandardForTests();
    Memo reopened{tallowmark::FolderItem{}};
    EXPECT_EQ(textsOf(reopened.items()), textsOf(items));
}

TEST_F(MemoRowsTest, RowsOutOfDateOrderLoadSortedStablyAndAreStoredSo) {
    auto items = mixedCollection(4);
    std::swap(items[0], items[3]);
    items[2].createDate = items[1].createDate;  // equal dates keep their stored order
    storeAsRows(tallowmark::encodeMemoItems(items));
    Memo store{tallowmark::FolderItem{}};
    std::vector<MemoItem> sorted{items[3], items[1], items[2], items[0]};
    EXPECT_EQ(textsOf(store.items()), textsOf(sorted));
    ASSERT_TRUE(Preferences::standard().flush());
    EXPECT_EQ(Preferences::standard().data(Memo::kStorageKey), tallowmark::encodeMemoItems(sorted));
}

}  // namespace
