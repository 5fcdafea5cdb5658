#include "Tallowmark/app/MemoDeletion.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "Tallowmark/app/MemoFolder.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/MainQueue.hpp"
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
    Removed removed;
    removed.told.push_back(store.items()[index]);
    removed.identifiers.push_back(removed.told.back().id);
    store.removeItem(index);
    std::vector<foundation::Uuid> gone = removed.identifiers;
    letGo(store, std::move(removed), std::move(gone), sender);
    return true;
}

std::size_t MemoDeletion::deleteMemos(Memo& store, const std::vector<std::string>& ids,
                                      const void* sender) {
    // Compared as identifiers, sixteen bytes each: a text of every stored memo's identifier
    // would cost a hundred thousand allocations in a large collection.
    std::vector<foundation::Uuid> chosen = identifiersNamedBy(ids);
    std::vector<bool> found(chosen.size());
    std::vector<std::size_t> indices;
    const auto& items = store.items();
    std::size_t index = 0;
    for (const MemoItem& memo : items) {
        auto at = std::lower_bound(chosen.begin(), chosen.end(), memo.id);
        if (at != chosen.end() && *at == memo.id) {
            indices.push_back(index);
            found[std::size_t(at - chosen.begin())] = true;
        }
        ++index;
    }
    if (indices.empty())
        return 0;
    // The memos of the first turn's notices are copied whole; copying a hundred thousand would
    // hold the window for a second, so the notices after them carry the identifier alone.
    Removed removed;
    removed.told.reserve(std::min(indices.size(), kTrashNoticesPerTurn));
    removed.identifiers.reserve(indices.size());
    for (std::size_t at : indices) {
        if (removed.told.size() < kTrashNoticesPerTurn)
            removed.told.push_back(items[at]);
        removed.identifiers.push_back(items[at].id);
    }
    // The identifiers that went, sorted and each once, as they were chosen.
    std::vector<foundation::Uuid> gone;
    gone.reserve(indices.size());
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (found[i])
            gone.push_back(chosen[i]);
    }
    // One change of the collection, stored in one write of the chosen rows alone.
    if (indices.size() == 1)
        store.removeItem(indices[0]);
    else
        store.removeItems(std::move(indices));
    const std::size_t count = removed.identifiers.size();
    letGo(store, std::move(removed), std::move(gone), sender);
    return count;
}

// The keys that are identifier texts as a stored memo's identifier is written (upper-case
// 8-4-4-4-12), as identifiers, sorted: any other text is the text of no memo's identifier.
std::vector<foundation::Uuid> MemoDeletion::identifiersNamedBy(
    const std::vector<std::string>& keys) {
    std::vector<foundation::Uuid> ids;
    ids.reserve(keys.size());
    char written[36];
    for (const std::string& key : keys) {
        auto id = foundation::Uuid::parse(key);
        if (!id)
            continue;
        id->format(written);
        if (std::string_view(written, sizeof written) == key)
            ids.push_back(*id);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Whatever became of a folder, the memo is gone: its reminder must not fire for it. Stored or
// synced data can hold two memos under one identifier; while one of them stays, the folder and
// the reminder of that identifier stay with it.
void MemoDeletion::letGo(const Memo& store, Removed removed, std::vector<foundation::Uuid> gone,
                         const void* sender) {
    std::vector<foundation::Uuid> stillBorne;
    for (const MemoItem& memo : store.items()) {
        if (std::binary_search(gone.begin(), gone.end(), memo.id))
            stillBorne.push_back(memo.id);
    }
    std::sort(stillBorne.begin(), stillBorne.end());
    std::vector<foundation::Uuid> folders;
    if (stillBorne.empty()) {
        folders = std::move(gone);
    } else {
        std::set_difference(gone.begin(), gone.end(), stillBorne.begin(), stillBorne.end(),
                            std::back_inserter(folders));
    }
    // The pictures go only once the store holds the deletion: a crash or a failing disk before
    // that brings the memo back, and it must come back whole. A store that could not be opened
    // never holds it: the memo store knows that from its load, while asking the preferences store
    // would wait for any write under way (a second and more for a large collection).
    // Shared by the two, so that a large deletion's identifiers are not copied on this thread.
    auto unborne = std::make_shared<const std::vector<foundation::Uuid>>(std::move(folders));
    if (!unborne->empty() && store.storeProblem().empty()) {
        foundation::Preferences::standard().whenDurable(Memo::kStorageKey, [unborne] {
            MemoFolder::removeLater(std::vector<foundation::Uuid>(*unborne));
        });
    }
    // A few reminders are withdrawn at once; many, on the next turn of the main queue.
    if (unborne->size() <= kTrashNoticesPerTurn)
        withdrawReminders(*unborne);
    else
        foundation::MainQueue::async([unborne] { withdrawReminders(*unborne); });
    tellTrashed(std::make_shared<Removed>(std::move(removed)), 0, sender);
}

void MemoDeletion::withdrawReminders(const std::vector<foundation::Uuid>& ids) {
    std::vector<std::string> identifiers;
    identifiers.reserve(ids.size());
    for (const foundation::Uuid& id : ids)
        identifiers.push_back(id.uuidString());
    reminders().removePendingRequests(identifiers);
}

// "TRASH_ITEM" for each removed memo, a slice of them a turn of the main queue: posting a hundred
// thousand notices in one turn would hold the window. Those of the first slice carry their memo
// whole; later ones a memo bearing only the removed memo's identifier (a composer needs no more
// to let go of the memo it edits).
void MemoDeletion::tellTrashed(std::shared_ptr<Removed> removed, std::size_t from,
                               const void* sender) {
    auto& bus = foundation::NotificationCenter::defaultCenter();
    const std::size_t end = std::min(removed->identifiers.size(), from + kTrashNoticesPerTurn);
    for (std::size_t i = from; i < end; ++i) {
        MemoItem memo{MemoItem::Blank{}};
        if (i < removed->told.size()) {
            memo = std::move(removed->told[i]);
        } else {
            memo.id = removed->identifiers[i];
        }
        bus.post(NotificationName::TRASH_ITEM, sender,
                 foundation::UserInfo{{"memo", std::move(memo)}});
    }
    if (end < removed->identifiers.size()) {
        foundation::MainQueue::async(
            [removed = std::move(removed), end, sender] { tellTrashed(removed, end, sender); });
    }
}

}  // namespace tallowmark
