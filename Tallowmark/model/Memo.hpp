#pragma once
// The memo store of the one conversation. Every change of `items` stores the whole collection
// under "88888-88888" (durable once foundation::Preferences::flush() returns), rebuilds the day
// headers and re-applies the current search.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Tallowmark/model/FolderItem.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/CollectionChanges.hpp"
#include "platform/foundation/Liveness.hpp"
#include "platform/foundation/Observable.hpp"

namespace tallowmark {

class MemoItem_Class;

class Memo : public foundation::Observable {
  public:
    static constexpr const char* kStorageKey = "88888-88888";

    explicit Memo(FolderItem folder);
    ~Memo() override;

    FolderItem folder;
    std::vector<MemoItem> itemsTemp;
    std::string searchText;
    std::string searchType;
    std::vector<std::string> showDateArray;
    std::string lastText;
    std::string lastType;
    std::string lastAddress;

    // `items` is published: every change notifies, then saves.
    const std::vector<MemoItem>& items() const { return items_; }
    void setItems(std::vector<MemoItem> items);
    void insertItem(MemoItem item, std::size_t index);
    void removeItem(std::size_t index);
    void replaceItem(std::size_t index, MemoItem item);

    // Announced after each change of `items`, by memo id (a load or setItems is a reset).
    foundation::CollectionChanges& changes() { return changes_; }

    // Mirrors of the loaded memos, made when first asked for.
    const std::vector<std::shared_ptr<MemoItem_Class>>& item_Classs() const;

    void load();
    void saveItems();
    void search(const std::string& text, const std::string& type);
    // Safe from any thread: the checks run at once, the change on a later main-queue turn.
    bool addMemo(const MemoItem& item);
    bool updateMemo(const MemoItem& old, const MemoItem& updated);

  private:
    void addItem(const MemoItem& item);
    void applyUpdate(const foundation::Uuid& oldId, const MemoItem& updated);
    void setAsideUndecodable(const std::string& bytes);
    void show(const std::vector<std::size_t>& indices);
    void showAll();
    void saveChange(bool shownListUpdated);
    bool showsAllItems() const;

    std::vector<MemoItem> items_;
    mutable std::vector<std::shared_ptr<MemoItem_Class>> itemClasses_;
    mutable bool itemClassesPending_ = false;
    bool shownIsAll_ = false;    // itemsTemp was last filled with every memo, in order
    std::mutex lastAddedMutex_;  // the last-added values are read by callers on other threads
    foundation::CollectionChanges changes_;
    foundation::Liveness liveness_;
};

}  // namespace tallowmark
