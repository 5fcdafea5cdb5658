#pragma once
// The memo store of the one conversation. The collection is stored under "88888-88888", one row
// per memo: a change of one memo stores that memo alone, setItems() the whole collection (durable
// once foundation::Preferences::flush() returns). Every change updates the day headers and
// re-applies the current search. A save that fails, or a store that cannot be opened, is told
// through kStoreProblemNotification (its object the text to show, "" once saves work again; its
// "title" the alert's title; "retried" true for a failed save that is retried).

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Tallowmark/model/DayHeaders.hpp"
#include "Tallowmark/model/FolderItem.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "Tallowmark/model/MemoItems.hpp"
#include "Tallowmark/model/MemoRows.hpp"
#include "Tallowmark/model/SearchIndex.hpp"
#include "Tallowmark/model/ShownMemos.hpp"
#include "platform/foundation/CollectionChanges.hpp"
#include "platform/foundation/Liveness.hpp"
#include "platform/foundation/Observable.hpp"

namespace tallowmark {

class MemoItem_Class;

class Memo : public foundation::Observable {
  public:
    static constexpr const char* kStorageKey = "88888-88888";
    static constexpr const char* kStoreProblemNotification = "MemoStoreProblem";
    static constexpr const char* kStoreProblemOpenTitle = "Memos cannot be opened";
    // Something kept aside at a load (its object the text to show, once).
    static constexpr const char* kStoreNoticeNotification = "MemoStoreNotice";
    static constexpr const char* kStoreNoticeTitle = "Memos kept aside";

    explicit Memo(FolderItem folder);
    ~Memo() override;

    FolderItem folder;
    ShownMemos itemsTemp{items_};  // reads through to `items`
    std::string searchText;
    std::string searchType;
    std::vector<std::string> showDateArray;
    std::string lastText;
    std::string lastType;
    std::string lastAddress;

    // `items` is published: every change notifies, then saves.
    const MemoItems& items() const { return items_; }
    // Where `memo` is among `items`: that very memo, or if it changed since it was read the one
    // with its identifier that is most like it (stored or synced data can hold two memos with
    // one identifier).
    std::optional<std::size_t> positionOf(const MemoItem& memo) const;
    void setItems(std::vector<MemoItem> items);
    void insertItem(MemoItem item, std::size_t index);
    void removeItem(std::size_t index);
    // Removes the memos at `indices` (of `items`, in any order) as one change, stored in one
    // transaction.
    void removeItems(std::vector<std::size_t> indices);
    void replaceItem(std::size_t index, MemoItem item);
    // Memos made elsewhere, each inserted where its creation date places it among the memos kept
    // newest first (after those of the same time, and of those given, after the ones given
    // before it): one change, one row each.
    void insertByDate(std::vector<MemoItem> memos);

    // Whether the memo at `index` of `items` opens a day (its id is in showDateArray).
    bool opensDay(std::size_t index) const { return dayHeaders_.isHeader(index); }

    // Announced after each change of `items`, by memo id (a load or setItems is a reset).
    foundation::CollectionChanges& changes() { return changes_; }

    // Mirrors of the loaded memos, made when first asked for.
    const std::vector<std::shared_ptr<MemoItem_Class>>& item_Classs() const;

    void load();
    // Why the stored memos could not be opened at the last load, or "".
    const std::string& storeProblem() const { return storeProblem_; }
    // What the last load kept aside (memos that could not be read, a damaged store) and where,
    // or "". Each is said once: a later load says only what it kept aside itself.
    const std::string& storeNotice() const { return storeNotice_; }
    // Whether the last load found a stored collection (readable or not), rather than none.
    bool foundCollection() const { return foundCollection_; }
    void saveItems();
    void search(const std::string& text, const std::string& type);
    // Safe from any thread: the checks run at once, the change on a later main-queue turn. While
    // the store cannot be opened every memo is refused, and the reason is told again.
    bool addMemo(const MemoItem& item);
    // Replaces `old` (as positionOf finds it); a new creation date moves the memo to its place.
    bool updateMemo(const MemoItem& old, const MemoItem& updated);
    // The memo addMemo is putting in, while its insertion is announced: tells a memo just made
    // from one that arrived or came back.
    const std::optional<foundation::Uuid>& adding() const { return adding_; }

  private:
    void addItem(const MemoItem& item);
    void applyUpdate(const MemoItem& old, const MemoItem& updated);
    std::size_t datedPosition(const foundation::Date& date, std::size_t leaving) const;
    std::optional<std::vector<MemoItem>> readWhole(std::string& problem, bool& rewrite);
    std::optional<std::vector<MemoItem>> salvageWhole(const std::string& bytes, bool& rewrite);
    std::vector<MemoItem> keepUnreadableRowsAside(StoredMemos rows, bool& rewrite);
    std::optional<std::string> setAside(const std::string& why);
    void tell(const std::string& notice);
    static void reportSaveProblem(const std::string& key, const std::string& problem);
    static void reportDroppedSave(const std::string& key, const std::string& problem);
    void reportOpenProblem(const std::string& problem);
    void showChange(bool shownListUpdated);
    enum class ShownChange { inserted, removed, replaced };
    void showChange(ShownChange kind, std::size_t index);
    bool showsAllItems() const;
    bool narrowsPreviousSearch(const std::string& needle, const std::string& type) const;

    // The composed text and the type of the search that filled the shown list, while no change
    // of the memos has made its result stale.
    struct PreviousSearch {
        std::string needle;
        std::string type;
    };

    MemoItems items_;
    DayHeaderList dayHeaders_{showDateArray};
    std::string storeProblem_;
    std::string storeNotice_;
    bool foundCollection_ = false;
    mutable std::vector<std::shared_ptr<MemoItem_Class>> itemClasses_;
    mutable bool itemClassesPending_ = false;
    std::optional<PreviousSearch> previousSearch_;
    SearchIndex searchIndex_;    // built by a search, then following every change of the memos
    std::mutex lastAddedMutex_;  // the last-added values are read by callers on other threads
    foundation::CollectionChanges changes_;
    std::optional<foundation::Uuid> adding_;
    foundation::Liveness liveness_;
};

}  // namespace tallowmark
