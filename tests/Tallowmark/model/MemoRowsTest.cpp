// The memos read straight from their rows are those the whole stored array decodes to, oldest
// first, however many batches and threads read them. A row that is not exactly one memo leaves
// the reading to the whole array: a collection that does not decode is still set aside byte for
// byte, and one that does still loads. Rows out of date order load sorted, as a whole array does.

#include "Tallowmark/model/MemoRows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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
        EXPECT_TRUE(*rows == *whole);
        EXPECT_GE(rows->capacity(), tallowmark::MemoItems::capacityFor(count));

        Memo store{tallowmark::FolderItem{}};
        EXPECT_TRUE(store.items() == items);
    }
}

TEST_F(MemoRowsTest, ARowThatIsNotOneMemoLeavesTheReadingToTheWholeArray) {
    auto items = mixedCollection(6000);
    const std::string second = tallowmark::encodeMemoItem(items[5001]);
    const struct {
        const char* name;
        std::string row;  // in place of the memo at 5000
        bool decodes;
    } cases[] = {
        {"not a memo", "{\"id\":1}", false},
        {"a memo cut short", second.substr(0, second.size() / 2), false},
        {"two memos", tallowmark::encodeMemoItem(items[5000]) + "," + second, true},
    };
    const std::string backupKey = "88888-88888.unreadable-20240506T120000Z";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& prefs = Preferences::standard();
        prefs.remove(backupKey);
        storeAsRows(tallowmark::encodeMemoItems(items));
        prefs.replaceElementLater(Memo::kStorageKey, 5000, c.row);
        ASSERT_TRUE(prefs.flush());
        const std::string bytes = *prefs.data(Memo::kStorageKey);
        EXPECT_FALSE(tallowmark::readMemoRows(prefs, Memo::kStorageKey));

        testing::internal::CaptureStderr();
        Memo store{tallowmark::FolderItem{}};
        std::string err = testing::internal::GetCapturedStderr();
        if (c.decodes) {
            auto expected = items;
            expected.insert(expected.begin() + 5001, items[5001]);
            EXPECT_EQ(textsOf(store.items()), textsOf(expected));
        } else {
            EXPECT_TRUE(store.items().empty());
            EXPECT_NE(err.find(backupKey), std::string::npos) << err;
            EXPECT_EQ(prefs.data(backupKey), bytes);
            EXPECT_EQ(prefs.data(Memo::kStorageKey), "[]");  // the list starts empty
        }
    }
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
