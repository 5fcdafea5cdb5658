/*
 * Tests the memo store: a list of MemoItem values that is saved under Memo::kStorageKey in the
 * standard Preferences, with a shown list itemsTemp filtered by search, header ids in
 * showDateArray, and mirror objects in item_Classs. addMemo and updateMemo report at once whether
 * they accept a memo, but their change is only queued on MainQueue. Each test therefore calls
 * MainQueue::runPending before it looks at the result. The fixture's store() and stored() write
 * and read the encoded list directly, without going through Memo. That lets a test set up what a
 * new Memo loads and check what it saved.
 */
#include "Tallowmark/model/Memo.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Tallowmark/model/DayHeaders.hpp"
#include "Tallowmark/model/MemoItem_Class.hpp"
#include "Tallowmark/model/MemoRows.hpp"
#include "platform/foundation/Preferences.hpp"
#include "support/FreshData.hpp"
#include "support/MemoBuilder.hpp"

using foundation::Date;
using foundation::MainQueue;
using foundation::Preferences;
using tallowmark::Memo;
using tallowmark::MemoItem;
using testsupport::idsOf;
using testsupport::textsOf;

namespace {

constexpr double kMay6Noon = 1714996800.0;  // 2024-05-06 12:00:00 UTC

MemoItem memo(std::string type, std::string text, double unixTime = kMay6Noon,
              std::string address = "") {
    MemoItem m;
    m.type = std::move(type);
    m.text = std::move(text);
    m.image = {""};
    m.tag = {""};
    m.createDate = Date::fromUnix(unixTime);
    m.address = std::move(address);
    return m;
}

// stored() returns nullopt only when the key is absent; otherwise it returns whatever
// decodeMemoItems gives. store() writes bytes that a Memo constructed afterwards loads.
class MemoTest : public testsupport::FreshData {
  protected:
    std::optional<std::vector<MemoItem>> stored() const {
        auto bytes = Preferences::standard().data(Memo::kStorageKey);
        if (!bytes)
            return std::nullopt;
        return tallowmark::decodeMemoItems(*bytes);
    }
    void store(const std::vector<MemoItem>& items) {
        Preferences::standard().setData(Memo::kStorageKey, tallowmark::encodeMemoItems(items));
    }
};

// Building a Memo over empty preferences saves "[]" at once. The accepted memo stays invisible
// until the queued block runs, and then items, saved bytes, headers, shown list and last-added
// values all change together.
TEST_F(MemoTest, FreshStoreStoresAnEmptyArrayAndAddsOnTheNextTurn) {
    Memo store{tallowmark::FolderItem{}};
    EXPECT_EQ(Preferences::standard().data(Memo::kStorageKey), "[]");
    EXPECT_TRUE(store.addMemo(memo("1", "Hello")));
    // addMemo only queues the change, so nothing has been added yet.
    EXPECT_TRUE(store.items().empty());
    MainQueue::runPending();
    ASSERT_EQ(store.items().size(), 1u);
    EXPECT_EQ(stored()->size(), 1u);
    // One memo forms one day, so its own id is the only header.
    EXPECT_EQ(store.showDateArray, idsOf(store.items()));
    EXPECT_EQ(textsOf(store.itemsTemp), std::vector<std::string>{"Hello"});
    EXPECT_EQ(store.lastText, "Hello");
    EXPECT_EQ(store.lastType, "1");
}

// No runPending runs inside the loop, so every case is compared against the same last memo, kind
// "1" with text "Hello".
TEST_F(MemoTest, RefusesEmptyAndRepeatedInput) {
    Memo store{tallowmark::FolderItem{}};
    ASSERT_TRUE(store.addMemo(memo("1", "Hello")));
    MainQueue::runPending();
    struct Case {
        MemoItem item;
        bool accepted;
    };
    // "Hell" is refused because it lies inside the last text, while "Hello!", which holds the last
    // text, is accepted. Empty text is refused for both kinds.
    const Case cases[] = {
        {memo("1", "Hello"), false}, {memo("1", "Hell"), false}, {memo("1", "Hello!"), true},
        {memo("5", "Hello"), true},  // kind "5" does not occur in "1"
        {memo("2", "Hello"), true},  // photos, voice, video, to-do and reminders may repeat
        {memo("3", "Hello"), true},  {memo("1", ""), false},     {memo("2", ""), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store.addMemo(c.item), c.accepted) << c.item.type << c.item.text;
}

TEST_F(MemoTest, ARepeatOfTheLastMemoIsRefusedOnlyForKindsThatMayNotRepeat) {
    struct Case {
        const char* kind;
        bool repeatAccepted;
    };
    // Photos, voice, video, to-do lists and reminders may repeat; the other kinds may not.
    const Case cases[] = {{"2", true}, {"3", true},  {"4", true},  {"7", true},
                          {"8", true}, {"1", false}, {"5", false}, {"6", false}};
    // Each kind gets a fresh store, so no earlier memo can affect the check.
    for (const auto& c : cases) {
        Memo store{tallowmark::FolderItem{}};
        // Reminders carry different addresses so that only the repeat rule can refuse them.
        ASSERT_TRUE(store.addMemo(memo(c.kind, "Same", kMay6Noon, "first"))) << c.kind;
        MainQueue::runPending();
        EXPECT_EQ(store.addMemo(memo(c.kind, "Same", kMay6Noon, "second")), c.repeatAccepted)
            << "kind " << c.kind;
        // Empties the queue before the store goes out of scope, so the next case starts clean.
        MainQueue::runPending();
    }
}

TEST_F(MemoTest, RemindersWhoseAddressHoldsTheLastAddressAreRefused) {
    Memo store{tallowmark::FolderItem{}};
    EXPECT_TRUE(store.addMemo(memo("8", "Dentist", kMay6Noon, "2024/05/20 09:30  Never")));
    // The second identical reminder is still accepted, because the block recording the first has
    // not run yet.
    EXPECT_TRUE(store.addMemo(memo("8", "Dentist", kMay6Noon, "2024/05/20 09:30  Never")))
        << "the last-added values change only when the queued block runs";
    MainQueue::runPending();
    EXPECT_EQ(store.items().size(), 2u);
    // The address alone decides this case: other text with the last address is refused.
    EXPECT_FALSE(store.addMemo(memo("8", "Other", kMay6Noon, "2024/05/20 09:30  Never")));
    EXPECT_TRUE(store.addMemo(memo("8", "Other", kMay6Noon, "2024/05/21 09:30  Never")));
    MainQueue::runPending();
    ASSERT_TRUE(store.addMemo(memo("1", "text memo")));
    MainQueue::runPending();
    // The text memo left the last address empty, so a reminder with any address passes, even one
    // repeating an earlier reminder.
    EXPECT_TRUE(store.addMemo(memo("8", "Any", kMay6Noon, "2024/05/21 09:30  Never")))
        << "an empty last address is contained in nothing";
}

// b and c share a time, so a stable newest-first sort gives d, b, c, a. The load also saves that
// order back.
TEST_F(MemoTest, LoadSortsNewestFirstStablyAndRewritesTheCollection) {
    auto a = memo("1", "a", kMay6Noon);
    auto b = memo("1", "b", kMay6Noon + 60);
    auto c = memo("1", "c", kMay6Noon + 60);  // same time as b: keeps its stored order
    auto d = memo("1", "d", kMay6Noon + 120);
    store({a, b, c, d});
    Memo store{tallowmark::FolderItem{}};
    EXPECT_EQ(textsOf(store.items()), (std::vector<std::string>{"d", "b", "c", "a"}));
    EXPECT_EQ(textsOf(*stored()), (std::vector<std::string>{"d", "b", "c", "a"}));
    EXPECT_EQ(textsOf(store.itemsTemp), textsOf(store.items()));
}

// m6a lies exactly on the day boundary and m5b one millisecond before it. The newest memo of each
// day run, items[0] and items[3], gets the header.
TEST_F(MemoTest, DayHeadersFallOnTheNewestMemoOfEachDay) {
    const double day = 86400;
    std::vector<MemoItem> items{memo("1", "m6c", kMay6Noon + 3), memo("1", "m6b", kMay6Noon + 2),
                                memo("1", "m6a", kMay6Noon - 12 * 3600),  // 00:00 on the 6th
                                memo("1", "m5b", kMay6Noon - 12 * 3600 - 0.001),
                                memo("1", "m5a", kMay6Noon - day)};
    store(items);
    Memo store{tallowmark::FolderItem{}};
    EXPECT_EQ(store.showDateArray,
              (std::vector<std::string>{items[0].id.uuidString(), items[3].id.uuidString()}));
    // A day whose memos are not adjacent gets a header at each run.
    store.insertItem(memo("1", "old", kMay6Noon - 3 * day), 1);
    EXPECT_EQ(store.showDateArray.size(), 4u);
}

// Text matching is case-sensitive: "x" finds "x marks" but not "X upper".
TEST_F(MemoTest, SearchByTextKindAndTag) {
    auto tagged = memo("2", "abc photo");
    tagged.tag = {"Tag_Book"};
    std::vector<MemoItem> items{memo("1", "x marks"), memo("1", "X upper"), tagged,
                                memo("5", "report.pdf"), memo("7", "Todo")};
    items[4].tag = {};  // a memo without any tag entry is never selected by a tag
    store(items);
    Memo store{tallowmark::FolderItem{}};
    struct Case {
        std::string text, type;
        std::vector<std::string> expected;
    };
    // With a tag as the type, the text does not narrow the result: "nothing" still yields the
    // tagged memo. "Book" selects it just as "Tag_Book" does.
    const Case cases[] = {
        {"", "", {"x marks", "X upper", "abc photo", "report.pdf", "Todo"}},
        {"abc", "Tag_Book", {"abc photo"}},
        {"nothing", "Tag_Book", {"abc photo"}},
        {"", "Book", {"abc photo"}},
        {"", "1", {"x marks", "X upper"}},
        {"x", "", {"x marks"}},
        {"r", "5", {"report.pdf"}},
        {"x", "5", {}},
    };
    for (const auto& c : cases) {
        store.search(c.text, c.type);
        EXPECT_EQ(textsOf(store.itemsTemp), c.expected) << c.text << "/" << c.type;
    }
}

TEST_F(MemoTest, SearchCountsCanonicallyEquivalentTextAsEqual) {
    // The saved text spells é as e plus a combining mark, while the search text spells it as one
    // character. Only equivalence, not equal bytes, can match them.
    store({memo("1", "Cafe\xCC\x81 au lait"), memo("1", "plain")});  // e + combining acute
    Memo store{tallowmark::FolderItem{}};
    store.search("Café", "");
    EXPECT_EQ(store.itemsTemp.size(), 1u);
}

// Typing narrows the previous result; every step must show what a search from scratch shows,
// whether the text grew, shrank, changed or composed with its last character.
TEST_F(MemoTest, EachKeystrokeShowsWhatAFullSearchShows) {
    // Each search result is checked against a fresh Memo that searches once from the saved list.
    // The keystrokes grow the text, add and drop a trailing space, switch letters, add a lone
    // combining mark to "e", and change type from none to kinds to a tag.
    auto tagged = memo("2", "café photo");
    tagged.tag = {"Tag_Book"};
    store({memo("1", "cafe\xCC\x81 au lait"), memo("1", "cafe society"), memo("1", "caf"),
           memo("5", "cafeteria.pdf"), tagged,
           memo("1",
                "e\xCC\x81"
                "clair"),
           memo("1", "plain")});
    Memo store{tallowmark::FolderItem{}};
    const struct {
        std::string text, type;
    } keystrokes[] = {
        {"c", ""},
        {"ca", ""},
        {"caf", ""},
        {"cafe", ""},
        {"cafe\xCC\x81", ""},
        {"café ", ""},
        {"café", ""},
        {"ca", ""},
        {"cx", ""},
        {"e", ""},
        {"e\xCC\x81", ""},
        {"e\xCC\x81"
         "c",
         ""},
        {"", ""},
        {"c", "1"},
        {"ca", "1"},
        {"ca", "5"},
        {"caf", "5"},
        {"caf", "Tag_Book"},
        {"cafe", "Tag_Book"},
        {"", "Tag_Book"},
    };
    // The fresh Memo loads from the same Preferences, so after runPending it also sees memos added
    // during the test.
    auto fullSearch = [](const std::string& text, const std::string& type) {
        Memo fresh{tallowmark::FolderItem{}};
        fresh.search(text, type);
        return idsOf(fresh.itemsTemp);
    };
    for (const auto& k : keystrokes) {
        store.search(k.text, k.type);
        EXPECT_EQ(idsOf(store.itemsTemp), fullSearch(k.text, k.type)) << k.text << "/" << k.type;
    }
    // A memo added while searching is found by the next, longer text.
    store.search("cafe", "");
    store.addMemo(memo("1", "cafe\xCC\x81 new"));
    MainQueue::runPending();
    store.search("cafe\xCC\x81", "");
    EXPECT_EQ(idsOf(store.itemsTemp), fullSearch("cafe\xCC\x81", ""));
    EXPECT_EQ(store.itemsTemp.size(), 3u);
}

// load resets the shown list to every memo but keeps searchText. The next change reapplies the
// search, and the newly added memo comes first.
TEST_F(MemoTest, StoredSearchIsReappliedAfterChangesButNotByLoad) {
    store({memo("1", "apple"), memo("1", "banana")});
    Memo store{tallowmark::FolderItem{}};
    store.search("apple", "");
    ASSERT_EQ(store.itemsTemp.size(), 1u);
    store.load();
    EXPECT_EQ(store.itemsTemp.size(), 2u);
    EXPECT_EQ(store.searchText, "apple");
    store.addMemo(memo("1", "apple pie"));
    MainQueue::runPending();
    EXPECT_EQ(textsOf(store.itemsTemp), (std::vector<std::string>{"apple pie", "apple"}));
}

// Without a search the shown list follows each change in place; it must stay exactly the stored
// collection, and day headers and a later search must see the change.
TEST_F(MemoTest, ShownListFollowsEveryKindOfChange) {
    const double day = 86400;
    store({memo("1", "apple", kMay6Noon), memo("1", "pear", kMay6Noon - day),
           memo("1", "plum", kMay6Noon - 2 * day)});
    Memo store{tallowmark::FolderItem{}};
    // Compares the shown list with the whole list and the headers with dayHeaders recomputed from
    // scratch, so a missed change in place shows up.
    auto expectShownMatchesStore = [&](const std::string& step) {
        EXPECT_EQ(store.itemsTemp, store.items()) << step;
        EXPECT_EQ(store.showDateArray, tallowmark::dayHeaders(store.items())) << step;
    };
    store.insertItem(memo("1", "fig", kMay6Noon + 1), 0);
    expectShownMatchesStore("insert at the front");
    // The middle insert falls between the first and second days and starts a day run of its own.
    store.insertItem(memo("1", "kiwi", kMay6Noon - 1.5 * day), 2);
    expectShownMatchesStore("insert in the middle");
    store.insertItem(memo("1", "lime", kMay6Noon - 5 * day), 99);
    expectShownMatchesStore("insert past the end");
    auto renamed = store.items()[1];
    renamed.text = "apple, renamed";
    renamed.createDate = Date::fromUnix(kMay6Noon - 3 * day);
    // The replacement moves its date three days back but stays at index 1, so header runs must be
    // rebuilt around it.
    store.replaceItem(1, renamed);
    expectShownMatchesStore("replace");
    store.removeItem(0);
    expectShownMatchesStore("remove the first");
    store.removeItem(store.items().size() - 1);
    expectShownMatchesStore("remove the last");
    // An index past the end must leave the shown list and headers consistent with the list.
    store.removeItem(99);
    expectShownMatchesStore("remove past the end");

    // While "p" is searched, inserts join the shown list only if they match: "grape" does and
    // "melon" does not.
    store.search("p", "");
    store.insertItem(memo("1", "grape", kMay6Noon + 2), 0);
    store.insertItem(memo("1", "melon", kMay6Noon + 3), 0);
    EXPECT_EQ(textsOf(store.itemsTemp),
              (std::vector<std::string>{"grape", "apple, renamed", "pear", "plum"}));
    // After the search is cleared, changes must again keep the shown list equal to the whole list.
    store.search("", "");
    store.removeItem(0);
    expectShownMatchesStore("remove after the search was cleared");
    store.insertItem(memo("1", "date", kMay6Noon + 4), 0);
    expectShownMatchesStore("insert after the search was cleared");
}

// Memos from elsewhere land where their dates place them, each announced and stored as a row of
// its own, with the day headers and the shown list as after any insertion.
TEST_F(MemoTest, InsertByDatePlacesEachMemoAtItsDate) {
    const double day = 86400;
    store({memo("1", "today", kMay6Noon), memo("1", "noon twin", kMay6Noon - day),
           memo("1", "long ago", kMay6Noon - 9 * day)});
    Memo store{tallowmark::FolderItem{}};
    std::vector<std::string> announced;
    // Records only the ids of inserted rows, so a reset or a batch notice would not fill
    // announced.
    auto subscription = store.changes().subscribe([&](const foundation::CollectionChange& c) {
        if (c.kind == foundation::CollectionChange::Kind::inserted)
            announced.push_back(c.id);
    });
    std::vector<MemoItem> arriving{
        memo("1", "newest", kMay6Noon + 60), memo("1", "same time", kMay6Noon - day),
        memo("1", "between", kMay6Noon - 3 * day), memo("1", "oldest", kMay6Noon - 20 * day)};
    // "same time" goes after "noon twin", which already had that time. "newest" goes in front and
    // "oldest" at the end.
    store.insertByDate(arriving);
    auto expected = std::vector<std::string>{"newest",  "today",    "noon twin", "same time",
                                             "between", "long ago", "oldest"};
    EXPECT_EQ(textsOf(store.items()), expected);
    EXPECT_EQ(textsOf(store.itemsTemp), expected);
    EXPECT_EQ(store.showDateArray, tallowmark::dayHeaders(store.items()));
    EXPECT_EQ(announced, idsOf(arriving)) << "one insertion each, not a reset";
    // Rows are read straight from the store after a flush, so the check sees what reached disk
    // rather than what is in memory.
    ASSERT_TRUE(Preferences::standard().flush());
    auto rows = tallowmark::readMemoRows(Preferences::standard(), Memo::kStorageKey);
    ASSERT_TRUE(rows) << "still kept one row per memo";
    EXPECT_FALSE(rows->rowsHoldSeveral);
    EXPECT_TRUE(rows->unreadable.empty());
    EXPECT_EQ(textsOf(std::vector<MemoItem>(rows->oldestFirst.rbegin(), rows->oldestFirst.rend())),
              expected);
}

// Given out of order, memos of one time keep the order they were given in, after the memos
// already there of that time; the headers and the rows follow.
TEST_F(MemoTest, InsertByDateKeepsTheGivenOrderAmongMemosOfOneTime) {
    const double day = 86400;
    store({memo("1", "today", kMay6Noon), memo("1", "long ago", kMay6Noon - 9 * day)});
    Memo store{tallowmark::FolderItem{}};
    // The twins are given with other memos between them, yet they end up after "today" in the
    // order given. The four headers are for today, the new day, long ago and older.
    store.insertByDate(
        {memo("1", "older", kMay6Noon - 20 * day), memo("1", "first twin", kMay6Noon),
         memo("1", "new day", kMay6Noon - 5 * day), memo("1", "second twin", kMay6Noon)});
    auto expected = std::vector<std::string>{"today",   "first twin", "second twin",
                                             "new day", "long ago",   "older"};
    EXPECT_EQ(textsOf(store.items()), expected);
    EXPECT_EQ(store.showDateArray, tallowmark::dayHeaders(store.items()));
    EXPECT_EQ(store.showDateArray.size(), 4u);
    ASSERT_TRUE(Preferences::standard().flush());
    // Resetting the standard preferences makes the next Memo read the rows from disk.
    Preferences::resetStandardForTests();
    EXPECT_EQ(textsOf(Memo{tallowmark::FolderItem{}}.items()), expected)
        << "the rows hold the same order";
}

TEST_F(MemoTest, UpdateReplacesInPlaceFindingTheMemoAgainById) {
    std::vector<MemoItem> items{memo("1", "first", kMay6Noon + 2),
                                memo("1", "second", kMay6Noon + 1), memo("1", "third", kMay6Noon)};
    store(items);
    Memo store{tallowmark::FolderItem{}};
    auto renamed = items[1];
    renamed.text = "second, renamed";
    // The update is queued while "second" is at index 1. The queued add then puts "newest" first,
    // so index 1 would point at "first" if the update kept its old position.
    EXPECT_TRUE(store.updateMemo(items[1], renamed));
    // Before the block runs, a new memo enters at the front and the old position is stale.
    ASSERT_TRUE(store.addMemo(memo("1", "newest", kMay6Noon + 3)));
    MainQueue::runPending();
    EXPECT_EQ(textsOf(store.items()),
              (std::vector<std::string>{"newest", "first", "second, renamed", "third"}));
    EXPECT_EQ(textsOf(*stored()), textsOf(store.items()));
}

// Stored or synced data can hold two memos with one identifier: an update changes the one it was
// given, whichever of the two that is.
TEST_F(MemoTest, UpdateOfOneOfTwoMemosSharingAnIdentifierChangesThatOne) {
    // Both memos share one id, so finding a memo by id alone cannot tell them apart. Each case
    // must still change only the one it was given.
    MemoItem first = memo("1", "first twin", kMay6Noon + 2);
    MemoItem second = memo("1", "second twin", kMay6Noon + 1);
    second.id = first.id;
    const struct {
        std::size_t updated;
        std::vector<std::string> texts;
    } cases[] = {{0, {"renamed", "second twin", "third"}}, {1, {"first twin", "renamed", "third"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.updated);
        store({first, second, memo("1", "third", kMay6Noon)});
        Memo store{tallowmark::FolderItem{}};
        MemoItem renamed = store.items()[c.updated];
        renamed.text = "renamed";
        EXPECT_TRUE(store.updateMemo(store.items()[c.updated], renamed));
        MainQueue::runPending();
        EXPECT_EQ(textsOf(store.items()), c.texts);
    }
}

TEST_F(MemoTest, UpdateOfAMemoThatIsGoneChangesNothing) {
    std::vector<MemoItem> items{memo("1", "keep", kMay6Noon + 1), memo("1", "doomed", kMay6Noon)};
    store(items);
    Memo store{tallowmark::FolderItem{}};
    auto changed = items[1];
    changed.text = "changed";
    // The update returns true before the memo is looked up. Removing the memo before the queued
    // block runs leaves nothing to change.
    EXPECT_TRUE(store.updateMemo(items[1], changed));
    store.removeItem(1);  // deleted before the queued update runs
    MainQueue::runPending();
    EXPECT_EQ(textsOf(store.items()), std::vector<std::string>{"keep"});
    // A memo that was never saved is also accepted here, and changes nothing.
    EXPECT_TRUE(store.updateMemo(memo("1", "never stored"), memo("1", "x")));
    MainQueue::runPending();
    EXPECT_EQ(textsOf(store.items()), std::vector<std::string>{"keep"});
}

TEST_F(MemoTest, AddAndUpdateFromAnotherThreadApplyOnTheMainQueue) {
    Memo store{tallowmark::FolderItem{}};
    bool accepted = false;
    // The thread is joined before runPending, so the change can only land when the main queue is
    // run on this thread.
    std::thread([&] { accepted = store.addMemo(memo("8", "Reminder", kMay6Noon, "when")); }).join();
    EXPECT_TRUE(accepted);
    MainQueue::runPending();
    ASSERT_EQ(store.items().size(), 1u);
    auto changed = store.items()[0];
    changed.text = "Moved";
    std::thread([&] { store.updateMemo(store.items()[0], changed); }).join();
    MainQueue::runPending();
    EXPECT_EQ(store.items()[0].text, "Moved");
}

TEST_F(MemoTest, UndecodableCollectionIsSetAsideAndTheStoreStartsEmpty) {
    std::string good = tallowmark::encodeMemoItems({memo("1", "precious")});
    // Cutting the first memo just before its dateStr member and closing the brackets yields bytes
    // that do not decode.
    std::string broken = good.substr(0, good.find(",\"dateStr\"")) + "}]";
    Preferences::standard().setData(Memo::kStorageKey, broken);
    testing::internal::CaptureStderr();
    Memo store{tallowmark::FolderItem{}};
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(store.items().empty());
    EXPECT_TRUE(store.itemsTemp.empty());
    EXPECT_TRUE(store.showDateArray.empty());
    // The test expects exactly this backup key, both in the message on stderr and as the key
    // holding the set-aside bytes.
    const std::string backupKey = "88888-88888.unreadable-20240506T120000Z";
    EXPECT_NE(err.find(backupKey), std::string::npos) << err;
    EXPECT_EQ(Preferences::standard().data(backupKey), broken);
    // A second bad load on the same second keeps both copies.
    Preferences::standard().setData(Memo::kStorageKey, "not json");
    // A second unreadable load under the same key name gets a "-2" suffix, so the first copy is
    // not overwritten.
    store.load();
    EXPECT_EQ(Preferences::standard().data(backupKey + "-2"), "not json");
    store.addMemo(memo("1", "new"));
    MainQueue::runPending();
    EXPECT_EQ(stored()->size(), 1u);
    // Saving a new list afterwards must leave the backup as it was.
    EXPECT_EQ(Preferences::standard().data(backupKey), broken);
}

TEST_F(MemoTest, HostileCollectionsAreReadRightOrSetAsideWithoutACrash) {
    std::string precious = tallowmark::encodeMemoItems({memo("1", "precious")});
    auto withDate = [&](const std::string& number) {
        std::string json = precious;
        // 13 is the length of "createDate":, so the number after it is replaced up to the next
        // comma.
        auto at = json.find("\"createDate\":") + 13;
        json.replace(at, json.find(',', at) - at, number);
        return json;
    };
    const struct {
        std::string bytes;
        bool readable;
    } cases[] = {
        {withDate("0." + std::string(350, '0') + "1"), true},
        {withDate("0e300"), true},
        {std::string(100000, '[') + std::string(100000, ']'), false},
        {std::string(100000, '['), false},
    };
    const std::string backupKey = "88888-88888.unreadable-20240506T120000Z";
    for (const auto& c : cases) {
        Preferences::standard().remove(backupKey);
        Preferences::standard().remove(Memo::kStorageKey);  // stored whole, as an earlier program
        Preferences::standard().setData(Memo::kStorageKey, c.bytes);
        testing::internal::CaptureStderr();
        Memo store{tallowmark::FolderItem{}};
        testing::internal::GetCapturedStderr();
        if (c.readable) {
            ASSERT_EQ(textsOf(store.items()), std::vector<std::string>{"precious"});
            EXPECT_EQ(store.items()[0].createDate.sinceReferenceDate, 0.0);
        } else {
            EXPECT_TRUE(store.items().empty());
            EXPECT_EQ(Preferences::standard().data(backupKey), c.bytes);
        }
    }
}

TEST_F(MemoTest, EveryChangeNotifiesObserversBeforeItHappens) {
    store({memo("1", "a")});
    Memo store{tallowmark::FolderItem{}};
    std::vector<std::size_t> countsSeen;
    // Each notice records the count before the change, so an insert into one memo gives 1 and the
    // remove that follows gives 2.
    auto subscription = store.subscribe([&] { countsSeen.push_back(store.items().size()); });
    store.insertItem(memo("1", "b"), 0);
    store.removeItem(1);
    store.search("b", "");  // a search by itself notifies nobody
    EXPECT_EQ(countsSeen, (std::vector<std::size_t>{1, 2}));
}

TEST_F(MemoTest, MirrorsAreRebuiltNotAccumulatedOnReload) {
    store({memo("1", "a"), memo("1", "b")});
    Memo store{tallowmark::FolderItem{}};
    // There is one mirror per memo in the same order, each with an id of its own.
    ASSERT_EQ(store.item_Classs().size(), 2u);
    EXPECT_EQ(store.item_Classs()[0]->text(), "a");
    EXPECT_NE(store.item_Classs()[0]->id, store.items()[0].id);
    store.load();
    // Two reloads in a row must leave two mirrors, not four or six.
    store.load();
    EXPECT_EQ(store.item_Classs().size(), 2u);
}

TEST_F(MemoTest, QueuedChangesOfADestroyedStoreAreDropped) {
    auto store = std::make_unique<Memo>(tallowmark::FolderItem{});
    store->addMemo(memo("1", "orphan"));
    store.reset();
    // The destroyed store's block still leaves the queue and is counted, but it saves nothing, so
    // only the "[]" from construction remains.
    EXPECT_EQ(MainQueue::runPending(), 1);
    EXPECT_EQ(stored()->size(), 0u);
}

// Saves are handed to the store's writer: what is flushed is on disk for the next start, and a
// store that outlives many changes holds only the newest collection.
TEST_F(MemoTest, ChangesAreDurableOnceFlushedAndSurviveAReopen) {
    {
        // stored() already shows the newest list before the flush. The flush then makes it
        // readable by a separate Preferences opened on the same file.
        Memo store{tallowmark::FolderItem{}};
        store.setItems({memo("1", "first")});
        store.insertItem(memo("1", "second", kMay6Noon + 60), 0);
        store.replaceItem(1, memo("1", "first, edited"));
        EXPECT_EQ(textsOf(*stored()), (std::vector<std::string>{"second", "first, edited"}));
        Preferences::standard().flush();
    }
    Preferences reopened(dataHome / "tallowmark" / "preferences.sqlite3");
    auto bytes = reopened.data(Memo::kStorageKey);
    ASSERT_TRUE(bytes);
    auto items = tallowmark::decodeMemoItems(*bytes);
    ASSERT_TRUE(items);
    EXPECT_EQ(textsOf(*items), (std::vector<std::string>{"second", "first, edited"}));

    // Resetting the standard preferences makes the next Memo load from that file.
    Preferences::resetStandardForTests();
    Memo loaded{tallowmark::FolderItem{}};
    EXPECT_EQ(textsOf(loaded.items()), (std::vector<std::string>{"second", "first, edited"}));
}

// Large collections are encoded in slices; the stored bytes must be those of one encoding.
TEST_F(MemoTest, LargeCollectionsAreStoredAsOneEncoding) {
    // Each count is checked by comparing the flushed bytes with one call to encodeMemoItems over
    // the whole list.
    for (std::size_t count : {999u, 1000u, 2001u, 4003u}) {
        std::vector<MemoItem> items;
        for (std::size_t i = 0; i < count; ++i)
            items.push_back(
                memo("1", "memo \"" + std::to_string(i) + "\" \xc3\xa9", kMay6Noon - i));
        // One memo gets a to-do entry, so not every encoded memo has the same shape.
        items[count / 2].todoList.push_back({});
        Memo store{tallowmark::FolderItem{}};
        store.setItems(items);
        Preferences::standard().flush();
        EXPECT_EQ(
            Preferences(dataHome / "tallowmark" / "preferences.sqlite3").data(Memo::kStorageKey),
            tallowmark::encodeMemoItems(items))
            << count << " memos";
    }
}

}  // namespace

namespace {

// A collection large enough to be read in parts, written by another program whose extra member
// nests objects that look like the start of a memo: the parts are cut in the wrong places and
// fail, and the collection still loads whole.
TEST_F(MemoTest, LargeCollectionWhosePartsCannotBeCutRightStillLoads) {
    // The extra member nests objects with their own id and type keys, like the start of a memo,
    // and is inserted before each dateStr member.
    const std::string lookalike = ",\"extra\":[{\"id\":\"" + foundation::Uuid::make().uuidString() +
                                  "\",\"type\":\"x\"}," + "{\"id\":\"" +
                                  foundation::Uuid::make().uuidString() + "\",\"type\":\"y\"}]";
    const std::string padding(400, 'p');
    std::vector<MemoItem> items;
    for (int i = 0; i < 24000; ++i)
        items.push_back(memo("1", "memo " + std::to_string(i) + padding, kMay6Noon - i));
    const std::string encoded = tallowmark::encodeMemoItems(items);
    std::string bytes;
    // At each ",\"dateStr\"", the text up to that point is copied and the lookalike appended. from
    // stays at the match, so the dateStr member itself opens the next copied piece.
    std::size_t from = 0;
    for (std::size_t at = encoded.find(",\"dateStr\""); at != std::string::npos;
         from = at, at = encoded.find(",\"dateStr\"", at + 1))
        bytes.append(encoded, from, at - from).append(lookalike);
    bytes.append(encoded, from);
    // 24000 memos padded by 400 characters each push the bytes past the size at which they are
    // read in parts.
    ASSERT_GT(bytes.size(), 8u * 1024 * 1024);  // read in parts
    {
        std::string text = bytes;
        // Reading in parts fails on these bytes, yet the Memo below still loads every memo and
        // leaves the key in place rather than setting it aside.
        ASSERT_FALSE(tallowmark::decodeMemoItemsInParts(text, 4));
    }
    Preferences::standard().setData(Memo::kStorageKey, bytes);
    Memo store{tallowmark::FolderItem{}};
    ASSERT_EQ(store.items().size(), items.size());
    EXPECT_EQ(store.items().back().text, items.back().text);
    EXPECT_TRUE(Preferences::standard().data(Memo::kStorageKey).has_value());
}

}  // namespace
