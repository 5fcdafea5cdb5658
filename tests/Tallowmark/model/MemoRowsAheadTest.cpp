// The memos read ahead while the program starts are what its first load shows, as long as the
// store has not changed since they were read; after any change of the collection the load reads
// the store as it is. A row that is not a memo is kept aside as it would be without reading ahead.
// The texts of the memos' identifiers are made while the window is built, for the list that shows
// the memos as they were read.

#include "Tallowmark/model/MemoRowsAhead.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Tallowmark/model/Memo.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/Preferences.hpp"
#include "support/FreshData.hpp"
#include "support/MemoBuilder.hpp"

using foundation::Preferences;
using tallowmark::Memo;
using tallowmark::MemoItem;
using tallowmark::MemoRowsAhead;
using testsupport::idsOf;
using testsupport::mixedCollection;

namespace {

class MemoRowsAheadTest : public testsupport::FreshData {
  protected:
    // The collection as the program keeps it, newest first, one row per memo.
    static std::vector<MemoItem> storeAsRows(std::size_t count) {
        std::vector<MemoItem> items = mixedCollection(count);
        storeAsRows(items);
        return items;
    }
    static void storeAsRows(const std::vector<MemoItem>& items) {
        auto& prefs = Preferences::standard();
        prefs.setData(Memo::kStorageKey, tallowmark::encodeMemoItems(items));
        prefs.keepAsElementsLater(Memo::kStorageKey);
        EXPECT_TRUE(prefs.flush());
    }
};

// The first load takes the rows read ahead and reads nothing more; a later load reads the store.
// In between, another connection writes the store behind the program's back, which no revision
// of the program's own store follows.
TEST_F(MemoRowsAheadTest, OnlyTheFirstLoadTakesTheRowsReadAhead) {
    const std::vector<MemoItem> items = storeAsRows(300);
    MemoRowsAhead ahead(Memo::kStorageKey);
    ahead.finishReading();
    EXPECT_FALSE(ahead.reading());
    {
        Preferences elsewhere(foundation::paths::dataDirectory() / "preferences.sqlite3");
        elsewhere.setData(Memo::kStorageKey, tallowmark::encodeMemoItems({items[1]}));
    }
    Memo store{tallowmark::FolderItem{}};
    EXPECT_TRUE(store.items() == items);
    store.load();
    EXPECT_EQ(idsOf(store.items()), std::vector<std::string>{items[1].id.uuidString()});
}

// A change between the reading and the load would otherwise be lost from the screen, and with the
// next save of the whole collection, from the store.
TEST_F(MemoRowsAheadTest, AChangeMadeAfterTheReadingIsWhatTheLoadShows) {
    const MemoItem added = mixedCollection(301).back();
    const struct {
        const char* name;
        std::function<void(Preferences&, const std::vector<MemoItem>&)> change;
        std::function<std::vector<MemoItem>(std::vector<MemoItem>)> expected;
    } cases[] = {
        {"a memo inserted",
         [&](Preferences& prefs, const std::vector<MemoItem>&) {
             prefs.insertElementLater(Memo::kStorageKey, 300, tallowmark::encodeMemoItem(added));
         },
         [&](std::vector<MemoItem> items) {
             items.push_back(added);  // the oldest
             return items;
         }},
        {"a memo removed",
         [](Preferences& prefs, const std::vector<MemoItem>&) {
             prefs.removeElementLater(Memo::kStorageKey, 5);
         },
         [](std::vector<MemoItem> items) {
             items.erase(items.begin() + 5);
             return items;
         }},
        {"the collection set whole",
         [](Preferences& prefs, const std::vector<MemoItem>& items) {
             prefs.setData(Memo::kStorageKey, tallowmark::encodeMemoItems({items[7], items[9]}));
         },
         [](std::vector<MemoItem> items) {
             return std::vector<MemoItem>{items[7], items[9]};
         }},
        {"the collection removed",
         [](Preferences& prefs, const std::vector<MemoItem>&) { prefs.remove(Memo::kStorageKey); },
         [](std::vector<MemoItem>) { return std::vector<MemoItem>{}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MemoItem> items = storeAsRows(300);
        MemoRowsAhead ahead(Memo::kStorageKey);
        ahead.finishReading();
        c.change(Preferences::standard(), items);
        Memo store{tallowmark::FolderItem{}};
        EXPECT_EQ(idsOf(store.items()), idsOf(c.expected(items)));
    }
}

TEST_F(MemoRowsAheadTest, ARowThatIsNotAMemoIsKeptAsideAndTheOthersLoad) {
    std::vector<MemoItem> items = mixedCollection(40);
    std::string array = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        array += (i ? "," : "") +
                 (i == 3 ? std::string("[\"not a memo\"]") : tallowmark::encodeMemoItem(items[i]));
    array += "]";
    auto& prefs = Preferences::standard();
    prefs.setData(Memo::kStorageKey, array);
    prefs.keepAsElementsLater(Memo::kStorageKey);
    ASSERT_TRUE(prefs.flush());

    MemoRowsAhead ahead(Memo::kStorageKey);
    Memo store{tallowmark::FolderItem{}};
    items.erase(items.begin() + 3);
    EXPECT_EQ(idsOf(store.items()), idsOf(items));
    EXPECT_NE(store.storeNotice().find("-row4"), std::string::npos) << store.storeNotice();
}

// Only the list that shows the memos as they were read, newest first, gets the texts made ahead,
// and only once; any other list makes its own.
TEST_F(MemoRowsAheadTest, TheIdentifierTextsMadeAheadGoOnceToTheMemosAsRead) {
    using Identifiers = std::vector<foundation::Uuid>;
    auto identifiersOf = [](const std::vector<MemoItem>& items) {
        Identifiers ids;
        for (const MemoItem& item : items)
            ids.push_back(item.id);
        return ids;
    };
    auto same = [](Identifiers ids) { return ids; };
    std::vector<MemoItem> oneIdTwice = mixedCollection(20);
    oneIdTwice[12].id = oneIdTwice[3].id;
    const struct {
        const char* name;
        std::vector<MemoItem> stored;  // newest first
        std::function<Identifiers(Identifiers)> shown;
        bool handedOver;
    } cases[] = {
        {"the memos as read", mixedCollection(300), same, true},
        {"an identifier twice", oneIdTwice, same, true},
        {"another order", mixedCollection(300),
         [](Identifiers ids) {
             std::reverse(ids.begin(), ids.end());
             return ids;
         },
         false},
        {"a memo fewer", mixedCollection(300),
         [](Identifiers ids) {
             ids.pop_back();
             return ids;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeAsRows(c.stored);
        const Identifiers stored = identifiersOf(c.stored);
        {
            MemoRowsAhead ahead(Memo::kStorageKey);
            ahead.finishReading();
            std::optional<tallowmark::IdentifierTexts> made =
                MemoRowsAhead::takeIdentifierTexts(c.shown(stored));
            ASSERT_EQ(made.has_value(), c.handedOver);
            if (made) {
                EXPECT_EQ(made->texts, idsOf(c.stored));
                EXPECT_EQ(made->anIdentifierRepeats, c.stored[12].id == c.stored[3].id);
            }
            EXPECT_FALSE(MemoRowsAhead::takeIdentifierTexts({}).has_value());
            EXPECT_FALSE(MemoRowsAhead::takeIdentifierTexts(stored).has_value());
        }
        EXPECT_FALSE(MemoRowsAhead::takeIdentifierTexts(stored).has_value());
    }
}

}  // namespace
