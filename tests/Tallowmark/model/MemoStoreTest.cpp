// The memo collection on disk: a store written whole by the earlier program becomes one row per
// memo with every byte kept; a store that opens empty, a collection file that cannot be read and
// a store that cannot be opened never lead to the collection being written over or deleted; a
// failed save is told to the user and kept until it succeeds.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Tallowmark/model/Memo.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/Preferences.hpp"
#include "support/FreshData.hpp"
#include "support/FullDisk.hpp"
#include "support/MemoBuilder.hpp"

namespace fs = std::filesystem;
using foundation::MainQueue;
using foundation::Preferences;
using tallowmark::Memo;
using tallowmark::MemoItem;
using testsupport::idsOf;
using testsupport::mixedCollection;

namespace {

class MemoStoreTest : public testsupport::FreshData {
  protected:
    fs::path folder() const { return dataHome / "tallowmark"; }
    fs::path storeFile() const { return folder() / "preferences.sqlite3"; }
    fs::path valuesFolder() const { return folder() / "preferences.values"; }

    std::vector<fs::path> valueFiles() const {
        std::vector<fs::path> out;
        std::error_code error;
        if (fs::exists(valuesFolder(), error)) {
            for (const auto& entry : fs::directory_iterator(valuesFolder()))
                out.push_back(entry.path());
        }
        return out;
    }

    // The store as the earlier program left it: pages of 64 KiB, the collection written whole
    // (in a file of its own from a quarter megabyte on), through the same writing path.
    void writeStoreOfTheEarlierProgram(const std::vector<MemoItem>& items) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(storeFile().c_str(), &db), SQLITE_OK);
        // Wait out a read another connection may still hold on the file, as the program's own
        // writer does, rather than fail at once (seen under load: SQLITE_BUSY at the first write).
        sqlite3_busy_timeout(db, 10000);
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA page_size=65536; PRAGMA journal_mode=WAL;"
                               "CREATE TABLE preferences(key TEXT PRIMARY KEY NOT NULL,"
                               " kind INTEGER NOT NULL, value);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        {
            Preferences earlier(storeFile());
            earlier.setData(Memo::kStorageKey, tallowmark::encodeMemoItems(items));
        }
        Preferences::resetStandardForTests();
    }

    void closeStandard() {
        Preferences::standard().flush();
        Preferences::resetStandardForTests();
    }
};

TEST_F(MemoStoreTest, AStoreWrittenWholeBecomesRowsWithEveryByteKept) {
    for (std::size_t count : {3u, 900u}) {  // a collection in the database, one in a file
        SCOPED_TRACE(count);
        // The store opened in place of the last round's checks itself on a thread of its own,
        // which opens the store's files: the check is over before they go.
        closeStandard();
        Preferences::standard().openProblem();
        fs::remove_all(folder());
        fs::create_directories(folder());
        auto items = mixedCollection(count);
        writeStoreOfTheEarlierProgram(items);
        ASSERT_EQ(valueFiles().size(), count > 300 ? 1u : 0u);

        Memo store{tallowmark::FolderItem{}};
        EXPECT_EQ(idsOf(store.items()), idsOf(items));
        ASSERT_TRUE(Preferences::standard().flush());
        EXPECT_TRUE(valueFiles().empty());
        EXPECT_EQ(Preferences::standard().data(Memo::kStorageKey),
                  tallowmark::encodeMemoItems(items));

        MemoItem added = mixedCollection(1)[0];
        added.text = "added after the move";
        store.addMemo(added);
        MainQueue::runPending();
        store.removeItem(2);
        ASSERT_TRUE(Preferences::standard().flush());
        std::string expected = tallowmark::encodeMemoItems(store.items().newestFirst());
        closeStandard();
        EXPECT_EQ(Preferences::standard().data(Memo::kStorageKey), expected);
        Memo reopened{tallowmark::FolderItem{}};
        EXPECT_EQ(idsOf(reopened.items()), idsOf(store.items()));
    }
}

// A zero-byte database opens as a new store: the collection file beside it is the only copy.
TEST_F(MemoStoreTest, AStoreThatOpensEmptyNeverDeletesTheCollectionFile) {
    auto items = mixedCollection(900);
    Preferences::standard().setData(Memo::kStorageKey, tallowmark::encodeMemoItems(items));
    closeStandard();
    auto files = valueFiles();
    ASSERT_EQ(files.size(), 1u);
    auto collectionBytes = foundation::paths::readFile(files[0]);
    fs::resize_file(storeFile(), 0);
    fs::remove(storeFile().string() + "-wal");
    fs::remove(storeFile().string() + "-shm");
    Preferences::resetStandardForTests();

    {
        Memo store{tallowmark::FolderItem{}};
        EXPECT_TRUE(store.items().empty());
        store.addMemo(mixedCollection(1)[0]);
        MainQueue::runPending();
        store.setItems({});
        ASSERT_TRUE(Preferences::standard().flush());
    }
    EXPECT_EQ(foundation::paths::readFile(files[0]), collectionBytes);
}

// A folder where the collection file should be makes it unreadable: the row that names it is set
// aside as an undecodable one is, and nothing is written over it at start.
TEST_F(MemoStoreTest, AnUnreadableCollectionFileIsSetAsideAndNotWrittenOver) {
    auto items = mixedCollection(900);
    std::string bytes = tallowmark::encodeMemoItems(items);
    Preferences::standard().setData(Memo::kStorageKey, bytes);
    closeStandard();
    auto file = valueFiles().at(0);
    fs::remove(file);
    fs::create_directory(file);

    testing::internal::CaptureStderr();
    Memo store{tallowmark::FolderItem{}};
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(store.items().empty());
    ASSERT_TRUE(Preferences::standard().flush());
    EXPECT_FALSE(Preferences::standard().data(Memo::kStorageKey));  // no "[]" written over it
    const std::string backupKey = "88888-88888.unreadable-20240506T120000Z";
    EXPECT_NE(err.find(backupKey), std::string::npos) << err;
    EXPECT_NE(store.storeNotice().find(backupKey), std::string::npos) << store.storeNotice();

    // Once the file is readable again, the set-aside key gives back every byte.
    fs::remove(file);
    ASSERT_TRUE(foundation::paths::writeFileAtomically(file, bytes));
    EXPECT_EQ(Preferences::standard().data(backupKey), bytes);
    store.addMemo(mixedCollection(1)[0]);
    MainQueue::runPending();
    ASSERT_TRUE(Preferences::standard().flush());
    EXPECT_EQ(Preferences::standard().data(backupKey), bytes);
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(MemoStoreTest, AFailedSaveIsToldAndKeptUntilItSucceeds) {
    std::vector<std::string> told;
    foundation::Observers observers;
    observers.observe(Memo::kStoreProblemNotification,
                      [&](const foundation::Notification& n) { told.push_back(n.objectText()); });
    Memo store{tallowmark::FolderItem{}};
    ASSERT_TRUE(Preferences::standard().flush());
    MemoItem memo = mixedCollection(1)[0];
    testing::internal::CaptureStderr();
    {
        testsupport::FullDisk full;
        store.addMemo(memo);
        MainQueue::runPending();
        EXPECT_FALSE(Preferences::standard().flush());
    }
    testing::internal::GetCapturedStderr();
    MainQueue::runPending();  // the notice comes from the writer thread through the main queue
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told.front().find("could not be saved"), std::string::npos) << told.front();
    EXPECT_NE(told.front().find("kept in memory"), std::string::npos) << told.front();
    EXPECT_EQ(store.items().size(), 1u);

    ASSERT_TRUE(Preferences::standard().flush());
    MainQueue::runPending();
    EXPECT_EQ(told.back(), "");
    closeStandard();
    Memo reopened{tallowmark::FolderItem{}};
    EXPECT_EQ(idsOf(reopened.items()), idsOf(std::vector<MemoItem>{memo}));
}

TEST_F(MemoStoreTest, AStoreThatCannotOpenIsToldAndLeftAsItWas) {
    auto items = mixedCollection(20);
    Preferences::standard().setData(Memo::kStorageKey, tallowmark::encodeMemoItems(items));
    closeStandard();
    auto before = foundation::paths::readFile(storeFile());
    testing::internal::CaptureStderr();
    {
        testsupport::FullDisk full;
        Preferences::resetStandardForTests();
        Memo store{tallowmark::FolderItem{}};
        EXPECT_NE(store.storeProblem().find("cannot be opened"), std::string::npos);
        EXPECT_TRUE(store.items().empty());
        Preferences::resetStandardForTests();
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(foundation::paths::readFile(storeFile()), before);
    Preferences::resetStandardForTests();
    Memo store{tallowmark::FolderItem{}};
    EXPECT_EQ(store.storeProblem(), "");
    EXPECT_EQ(idsOf(store.items()), idsOf(items));
}

// A collection file cut short: what can be read of it loads, and the file stays, named under a
// key of its own, with the user told where.
TEST_F(MemoStoreTest, ACollectionFileCutShortLoadsWhatCanBeReadAndKeepsTheFile) {
    auto items = mixedCollection(900);
    std::string bytes = tallowmark::encodeMemoItems(items);
    Preferences::standard().setData(Memo::kStorageKey, bytes);
    closeStandard();
    auto file = valueFiles().at(0);
    fs::resize_file(file, bytes.size() / 2);
    const std::string cut = foundation::paths::readFile(file).value();

    testing::internal::CaptureStderr();
    Memo store{tallowmark::FolderItem{}};
    testing::internal::GetCapturedStderr();
    const std::string backupKey = "88888-88888.unreadable-20240506T120000Z";
    ASSERT_GT(store.items().size(), 400u);
    ASSERT_LE(store.items().size(), 450u);
    EXPECT_EQ(
        idsOf(store.items()),
        idsOf(std::vector<MemoItem>(
            items.begin(), items.begin() + static_cast<std::ptrdiff_t>(store.items().size()))));
    EXPECT_NE(store.storeNotice().find(backupKey), std::string::npos) << store.storeNotice();
    ASSERT_TRUE(Preferences::standard().flush());
    EXPECT_EQ(Preferences::standard().data(backupKey), cut);
    closeStandard();
    Memo reopened{tallowmark::FolderItem{}};
    EXPECT_EQ(idsOf(reopened.items()), idsOf(store.items()));
    EXPECT_EQ(reopened.storeNotice(), "");
}

// A reload that finds nothing forgets the memos loaded before, their search index too; and an
// add the store then cannot keep is told, not reported stored.
TEST_F(MemoStoreTest, AReloadThatFindsNothingForgetsTheOldIndexAndADroppedAddIsTold) {
    std::vector<std::string> told;
    foundation::Observers observers;
    observers.observe(Memo::kStoreProblemNotification,
                      [&](const foundation::Notification& n) { told.push_back(n.objectText()); });
    auto items = mixedCollection(900);
    Memo store{tallowmark::FolderItem{}};
    store.setItems(items);
    store.search("memo", "");
    ASSERT_EQ(store.itemsTemp.size(), 900u);
    // The collection stored whole in a file again, and that file then lost.
    ASSERT_TRUE(Preferences::standard().flush());
    Preferences::standard().remove(Memo::kStorageKey);
    Preferences::standard().setData(Memo::kStorageKey, tallowmark::encodeMemoItems(items));
    auto file = valueFiles().at(0);
    fs::remove(file);

    testing::internal::CaptureStderr();
    {
        testsupport::FullDisk full;  // nor can it be set aside
        store.load();
    }
    EXPECT_TRUE(store.items().empty());
    store.search("memo", "");
    EXPECT_EQ(store.itemsTemp.size(), 0u);

    store.addMemo(mixedCollection(1)[0]);
    MainQueue::runPending();
    EXPECT_FALSE(Preferences::standard().flush());
    testing::internal::GetCapturedStderr();
    // The writer tells of the drop from its own thread, which may come after flush() returned:
    // drive the main queue until the notice arrives, within a bound.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (told.empty() && std::chrono::steady_clock::now() < giveUp) {
        MainQueue::runPending();
        std::this_thread::yield();
    }
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told.back().find("not stored"), std::string::npos) << told.back();
}

// A damaged store is moved aside, the memos SQLite can still read are loaded from the fresh one,
// and the user is told where the damaged one is kept.
TEST_F(MemoStoreTest, ADamagedStoreGivesBackWhatCanBeReadAndSaysWhereItIsKept) {
    auto items = mixedCollection(3000);
    Preferences::standard().setData(Memo::kStorageKey, tallowmark::encodeMemoItems(items));
    Preferences::standard().keepAsElementsLater(Memo::kStorageKey);
    closeStandard();
    std::string bytes = foundation::paths::readFile(storeFile()).value();
    std::size_t at = bytes.find("memo 1500 with");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at / 4096 * 4096, 4096, std::string(4096, 'x'));
    { std::ofstream(storeFile(), std::ios::binary | std::ios::trunc) << bytes; }

    testing::internal::CaptureStderr();
    Preferences::resetStandardForTests();
    Memo store{tallowmark::FolderItem{}};
    testing::internal::GetCapturedStderr();
    EXPECT_GT(store.items().size(), 2900u);
    EXPECT_LT(store.items().size(), 3000u);
    EXPECT_EQ(store.items().front().id, items.front().id);
    EXPECT_EQ(store.items().back().id, items.back().id);
    EXPECT_NE(store.storeNotice().find("preferences.sqlite3.unreadable-"), std::string::npos)
        << store.storeNotice();
    EXPECT_NE(store.storeNotice().find(std::to_string(store.items().size()) + " memos"),
              std::string::npos)
        << store.storeNotice();
}

// A bulk deletion removes the chosen memos' rows alone: every other row stays as it was.
TEST_F(MemoStoreTest, ABulkDeletionStoresTheRemovalsOfTheChosenRowsAlone) {
    auto items = mixedCollection(1000);
    Memo store{tallowmark::FolderItem{}};
    store.setItems(items);
    Preferences::standard().keepAsElementsLater(Memo::kStorageKey);
    ASSERT_TRUE(Preferences::standard().flush());
    auto rowIds = [&] {
        sqlite3* db = nullptr;
        sqlite3_open(storeFile().c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT rowid FROM elements ORDER BY position", -1, &statement,
                           nullptr);
        std::vector<std::int64_t> ids;
        while (sqlite3_step(statement) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(statement, 0));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return ids;
    };
    auto before = rowIds();
    ASSERT_EQ(before.size(), 1000u);
    store.removeItems({10, 990, 500});
    ASSERT_TRUE(Preferences::standard().flush());
    auto expected = before;
    for (std::size_t index : {990u, 500u, 10u})
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index));
    EXPECT_EQ(rowIds(), expected);
    for (std::size_t index : {990u, 500u, 10u})
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    EXPECT_EQ(idsOf(store.items()), idsOf(items));
    closeStandard();
    Memo reopened{tallowmark::FolderItem{}};
    EXPECT_EQ(idsOf(reopened.items()), idsOf(items));
}

// Whether a few memos go or nearly all of them (the memos that stay then move to memory of their
// own and the rest is freed elsewhere), exactly the others stay, in order, shown, searched and
// stored, and the collection takes new memos after it.
TEST_F(MemoStoreTest, ABulkDeletionOfAFewOrOfNearlyAllLeavesExactlyTheOthers) {
    struct Case {
        const char* name;
        std::size_t count;
        std::function<bool(std::size_t)> goes;
    };
    const Case cases[] = {
        {"a few", 3000, [](std::size_t i) { return i % 997 == 5; }},
        {"about half", 3000, [](std::size_t i) { return i % 2 == 0 || i == 2999; }},
        {"all but three", 3000, [](std::size_t i) { return i != 0 && i != 1500 && i != 2999; }},
        {"all", 3000, [](std::size_t) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto items = mixedCollection(c.count);
        Memo store{tallowmark::FolderItem{}};
        store.setItems(items);
        ASSERT_TRUE(Preferences::standard().flush());
        // A search made before, so that its index follows the removal.
        store.search("memo", "");
        std::vector<std::size_t> chosen;
        std::vector<MemoItem> staying;
        for (std::size_t i = items.size(); i-- > 0;) {
            if (c.goes(i))
                chosen.push_back(i);
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!c.goes(i))
                staying.push_back(items[i]);
        }
        store.removeItems(chosen);
        EXPECT_EQ(idsOf(store.items()), idsOf(staying));
        store.search("", "");
        EXPECT_EQ(store.itemsTemp.size(), staying.size());
        if (!staying.empty()) {
            store.search(staying.back().text, "");
            ASSERT_EQ(store.itemsTemp.size(), 1u);
            EXPECT_EQ(store.itemsTemp.front().id, staying.back().id);
            store.search("", "");
        }
        MemoItem added = testsupport::memoOf("1", "after the deletion", 1800000000.0);
        store.insertItem(added, 0);
        staying.insert(staying.begin(), added);
        EXPECT_EQ(idsOf(store.items()), idsOf(staying));
        closeStandard();
        Memo reopened{tallowmark::FolderItem{}};
        EXPECT_EQ(idsOf(reopened.items()), idsOf(staying));
        reopened.setItems({});
        ASSERT_TRUE(Preferences::standard().flush());
    }
}

}  // namespace
