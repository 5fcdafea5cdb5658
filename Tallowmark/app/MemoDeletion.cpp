#include "Tallowmark/app/MemoDeletion.hpp"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "Tallowmark/app/MemoFolder.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/notify/NotificationCenter.hpp"

namespace tallowmark {
namespace {

notify::NotificationCenter* chosenCenter = nullptr;

notify::NotificationCenter& reminders() {
    return chosenCenter ? *chosenCenter : notify::NotificationCenter::current();
}

}  // namespace

void MemoDeletion::useReminderCenter(notify::NotificationCenter* center) {
    chosenCenter = center;
}

bool MemoDeletion::deleteMemo(Memo& store, std::size_t index, const void* sender) {
    if (index >= store.items().size())
        return false;
    MemoItem removed = store.items()[index];
    store.removeItem(index);
    letGo(store, {removed}, sender);
    return true;
}

std::size_t MemoDeletion::deleteMemos(Memo& store, const std::vector<std::string>& ids,
                                      const void* sender) {
    std::unordered_set<std::string> chosen(ids.begin(), ids.end());
    std::vector<MemoItem> removed;
    std::vector<std::size_t> indices;
    const auto& items = store.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (chosen.count(items[i].id.uuidString())) {
            removed.push_back(items[i]);
            indices.push_back(i);
        }
    }
    if (removed.empty())
        return 0;
    // One change of the collection, stored in one write of the chosen rows alone.
    if (indices.size() == 1)
        store.removeItem(indices[0]);
    else
        store.removeItems(std::move(indices));
    letGo(store, removed, sender);
    return removed.size();
}

// Whatever became of a folder, the memo is gone: its reminder must not fire for it. Stored or
// synced data can hold two memos under one identifier; while one of them stays, the folder and
// the reminder of that identifier stay with it.
void MemoDeletion::letGo(const Memo& store, const std::vector<MemoItem>& removed,
                         const void* sender) {
    std::vector<foundation::Uuid> gone;
    gone.reserve(removed.size());
    for (const MemoItem& memo : removed)
        gone.push_back(memo.id);
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    std::vector<foundation::Uuid> stillBorne;
    for (const MemoItem& memo : store.items()) {
        if (std::binary_search(gone.begin(), gone.end(), memo.id))
            stillBorne.push_back(memo.id);
    }
    std::sort(stillBorne.begin(), stillBorne.end());
    std::vector<foundation::Uuid> folders;
    std::set_difference(gone.begin(), gone.end(), stillBorne.begin(), stillBorne.end(),
                        std::back_inserter(folders));
    std::vector<std::string> identifiers;
    identifiers.reserve(folders.size());
    for (const foundation::Uuid& id : folders)
        identifiers.push_back(id.uuidString());
    // The pictures go only once the store holds the deletion: a crash or a failing disk before
    // that brings the memo back, and it must come back whole. A store that could not be opened
    // never holds it.
    auto& preferences = foundation::Preferences::standard();
    if (!folders.empty() && !preferences.openProblem()) {
        preferences.whenDurable(Memo::kStorageKey, [folders = std::move(folders)]() mutable {
            MemoFolder::removeLater(std::move(folders));
        });
    }
    reminders().removePendingRequests(identifiers);
    auto& bus = foundation::NotificationCenter::defaultCenter();
    for (const MemoItem& memo : removed)
        bus.post(NotificationName::TRASH_ITEM, sender, foundation::UserInfo{{"memo", memo}});
}

}  // namespace tallowmark
