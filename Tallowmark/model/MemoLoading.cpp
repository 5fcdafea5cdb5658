// Opening the memo collection: reading its rows, keeping unreadable ones aside, recovering from a
// damaged store, and telling the user what the store could not do.

#include <algorithm>

#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoRows.hpp"
#include "Tallowmark/model/MemoRowsAhead.hpp"
#include "Tallowmark/model/MemoSalvage.hpp"
#include "Tallowmark/model/RecordCoding.hpp"
#include "Tallowmark/model/StoreNotices.hpp"
#include "Tallowmark/model/StoreTrouble.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/foundation/TimeStamp.hpp"

namespace tallowmark {

namespace {

bool isStoredOldestFirst(const std::vector<MemoItem>& items) {
    return std::is_sorted(items.begin(), items.end(), [](const MemoItem& a, const MemoItem& b) {
        return a.createDate < b.createDate;
    });
}

}  // namespace

void Memo::load() {
    auto& preferences = foundation::Preferences::standard();
    preferences.setWriteProblemHandler(reportSaveProblem);
    preferences.setWriteDroppedHandler(reportDroppedSave);
    {
        std::lock_guard lock(lastAddedMutex_);
        storeProblem_.clear();
    }
    storeNotice_.clear();
    // The rows are read while the store's integrity check runs; whether the store was sound, or
    // had to be set aside, is known once they are read.
    std::optional<StoredMemos> rows = MemoRowsAhead::takeOrRead(preferences, kStorageKey);
    foundCollection_ = rows.has_value() || preferences.contains(kStorageKey);
    if (auto problem = preferences.openProblem())
        reportOpenProblem(*problem);
    auto recovery = preferences.takeRecovery();
    if (!rows && recovery)
        rows = readMemoRows(preferences, kStorageKey);  // what the fresh store took over
    std::string problem;
    bool rewrite = false;
    std::optional<std::vector<MemoItem>> oldestFirst;
    if (rows) {
        oldestFirst = keepUnreadableRowsAside(std::move(*rows), rewrite);
    } else {
        oldestFirst = readWhole(problem, rewrite);
    }
    // Mirrors of an earlier load would otherwise pile up with every reload.
    publishWillChange();
    itemClasses_.clear();
    itemClassesPending_ = false;
    // Whatever this load finds, the index and the search of the memos loaded before are stale.
    previousSearch_.reset();
    searchIndex_.clear();
    if (!oldestFirst) {
        if (problem.empty()) {
            setItems({});
        } else {
            // Nothing is written until the user changes the list: the stored value stays the
            // newest copy of the collection on disk.
            publishWillChange();
            items_.clear();
            dayHeaders_.rebuild(items_);
            itemsTemp.showAll();
            changes_.announce({});
        }
    } else if (!rewrite && isStoredOldestFirst(*oldestFirst)) {
        // Already in the stored order: writing the same collection back would change nothing.
        publishWillChange();
        items_ = MemoItems::fromOldestFirst(std::move(*oldestFirst));
        dayHeaders_.rebuild(items_);
        changes_.announce({});
    } else {
        std::vector<MemoItem> newestFirst = std::move(*oldestFirst);
        std::reverse(newestFirst.begin(), newestFirst.end());
        std::stable_sort(
            newestFirst.begin(), newestFirst.end(),
            [](const MemoItem& a, const MemoItem& b) { return a.createDate > b.createDate; });
        setItems(std::move(newestFirst));
    }
    itemsTemp.showAll();
    previousSearch_.reset();
    searchIndex_.clear();
    itemClassesPending_ = true;
    if (recovery)
        tell(recoveryNotice(*recovery, items_.size()));
}

// Each row that is not a memo goes to a key of its own, byte for byte and durably, before it
// leaves the collection; the memos of every other row are loaded.
std::vector<MemoItem> Memo::keepUnreadableRowsAside(StoredMemos rows, bool& rewrite) {
    auto& preferences = foundation::Preferences::standard();
    std::vector<std::string> keys;
    std::vector<std::size_t> setAside;
    bool allSetAside = true;
    std::string base = std::string(kStorageKey) + ".unreadable-" + foundation::utcTimeStamp();
    for (const StoredMemos::UnreadableRow& row : rows.unreadable) {
        std::string key = freeKey(preferences, base + "-row" + std::to_string(row.index + 1));
        preferences.setData(key, row.bytes);
        if (preferences.data(key) != row.bytes) {
            foundation::logError("Could not keep the unreadable memo row " +
                                 std::to_string(row.index + 1) + " aside; it stays in its place");
            allSetAside = false;
            continue;
        }
        foundation::logError("Stored memo row " + std::to_string(row.index + 1) +
                             " could not be read; it is kept under \"" + key + "\"");
        keys.push_back(key);
        setAside.push_back(row.index);
    }
    // Rows of several memos are written again one memo a row, so that positions in the list are
    // positions of rows; a row that could not be set aside must not be written over for that.
    if (rows.rowsHoldSeveral && allSetAside)
        rewrite = true;
    else
        preferences.removeElementsLater(kStorageKey, setAside);
    if (!keys.empty())
        tell(rowsKeptAsideNotice(keys, rows.oldestFirst.size()));
    return std::move(rows.oldestFirst);
}

// The collection read as one JSON array, oldest first. One that does not decode as a whole is set
// aside as it is and what can be read of it is loaded; `problem` says why nothing was read when
// the store could not read it. `rewrite` asks for the loaded memos to be stored anew.
std::optional<std::vector<MemoItem>> Memo::readWhole(std::string& problem, bool& rewrite) {
    auto& preferences = foundation::Preferences::standard();
    auto stored = preferences.data(kStorageKey, problem);
    std::optional<std::vector<MemoItem>> decoded;
    if (stored) {
        decoded = decodeMemoItemsInPlace(*stored);
        // Read in parts, a collection another program wrote may fail where reading it in one
        // piece succeeds; its bytes were overwritten, so they are read again for that.
        std::optional<std::string> again;
        if (!decoded) {
            again = preferences.data(kStorageKey, problem);
            if (again)
                decoded = decodeMemoItems(*again);
        }
        if (!decoded && again && problem.empty())
            return salvageWhole(*again, rewrite);
    } else if (!problem.empty()) {
        if (auto key = setAside(problem))
            tell(collectionKeptAsideNotice(*key, problem, 0, 0));
    }
    if (!decoded)
        return decoded;
    std::reverse(decoded->begin(), decoded->end());
    if (preferences.keptAsElements(kStorageKey)) {
        // Read whole although kept as rows: the rows are written again from what was read,
        // before any change addresses a memo by its position among them.
        rewrite = true;
    } else {
        // A collection stored whole, as earlier versions did, becomes one row per memo on the
        // store's writer thread.
        preferences.keepAsElementsLater(kStorageKey);
    }
    return decoded;
}

// The memos of a collection that does not decode as a whole: it is kept under a key of its own
// as it is, and the memos that can be read of it become the collection.
std::optional<std::vector<MemoItem>> Memo::salvageWhole(const std::string& bytes, bool& rewrite) {
    auto key = setAside("could not be read in full");
    if (!key)
        return std::nullopt;
    SalvagedMemos salvaged = salvageMemoItems(bytes);
    tell(collectionKeptAsideNotice(*key, "", salvaged.newestFirst.size(), salvaged.unreadable));
    std::reverse(salvaged.newestFirst.begin(), salvaged.newestFirst.end());
    rewrite = true;
    foundation::Preferences::standard().keepAsElementsLater(kStorageKey);
    return std::move(salvaged.newestFirst);
}

// The stored value moves to a key of its own as it is, bytes and file untouched. Returns that
// key, or nothing when it stays where it is.
std::optional<std::string> Memo::setAside(const std::string& why) {
    auto& preferences = foundation::Preferences::standard();
    std::string key = std::string(kStorageKey) + ".unreadable-" + foundation::utcTimeStamp();
    std::string unique = key;
    for (int n = 2; n < 100; ++n) {
        if (preferences.renameKey(kStorageKey, unique)) {
            foundation::logError("The stored memo collection " + why + "; it is kept under \"" +
                                 unique + "\"");
            return unique;
        }
        unique = key + "-" + std::to_string(n);
    }
    foundation::logError("The stored memo collection " + why +
                         "; it stays where it is and the list starts empty");
    return std::nullopt;
}

// Said in the window once: at start by the conversation, after a later load through the store's
// notification.
void Memo::tell(const std::string& notice) {
    storeNotice_ += (storeNotice_.empty() ? "" : "\n\n") + notice;
    foundation::NotificationCenter::defaultCenter().post(
        kStoreNoticeNotification, notice, {{"title", std::string(kStoreNoticeTitle)}});
}

// Any key's failure is told: the store writes its keys in turn, so while the disk refuses a
// small value queued before the memos (a send's count, a setting), the memos wait behind it.
void Memo::reportSaveProblem(const std::string&, const std::string& problem) {
    std::string text;
    if (!problem.empty()) {
        text = "The memos could not be saved (" + problem +
               "). They are kept in memory and will be saved as soon as possible.";
    }
    foundation::NotificationCenter::defaultCenter().post(
        kStoreProblemNotification, text,
        {{"title", std::string("Memos not saved")}, {"retried", true}});
}

void Memo::reportDroppedSave(const std::string& key, const std::string& problem) {
    if (key != kStorageKey)
        return;
    foundation::NotificationCenter::defaultCenter().post(
        kStoreProblemNotification,
        "A change of the memos could not be saved (" + problem +
            "). It is shown until Tallowmark quits, but it is not stored and will not come back.",
        {{"title", std::string("Memos not saved")}});
}

void Memo::reportOpenProblem(const std::string& problem) {
    std::unique_lock lock(lastAddedMutex_);
    storeProblem_ = "The memos cannot be opened (" + problem +
                    "). The store on disk is left exactly as it is and nothing is written to it "
                    "during this run, so no new memo can be added; " +
                    StoreTrouble::findForStandardStore().remedy("start Tallowmark again") + ".";
    std::string text = storeProblem_;
    lock.unlock();
    foundation::NotificationCenter::defaultCenter().post(
        kStoreProblemNotification, text, {{"title", std::string(kStoreProblemOpenTitle)}});
}

}  // namespace tallowmark
