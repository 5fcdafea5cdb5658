/*
 * Edits the folder list. Each edit notifies observers before the change, then writes the whole
 * list, encoded, to the standard preferences under kStorageKey. update swaps a folder in place: it
 * inserts the new record at the old one's index, then removes the old one, which was pushed one
 * place along.
 */
#include "Tallowmark/model/Folder.hpp"

#include <algorithm>

#include "platform/foundation/Preferences.hpp"

namespace tallowmark {

void Folder::setItems(std::vector<FolderItem> items) {
    publishWillChange();
    items_ = std::move(items);
    save();
}

void Folder::insertItem(FolderItem item, std::size_t index) {
    publishWillChange();
    // An index past the end appends.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())),
                  std::move(item));
    save();
}

void Folder::removeItem(std::size_t index) {
    // An out-of-range removal neither notifies nor saves.
    if (index >= items_.size())
        return;
    publishWillChange();
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    save();
}

void Folder::save() {
    foundation::Preferences::standard().setData(kStorageKey, encodeFolderItems(items_));
}

bool Folder::update(const FolderItem& old, const FolderItem& updated) {
    std::size_t count = items_.size();
    auto it = std::find_if(items_.begin(), items_.end(),
                           [&](const FolderItem& f) { return f.id == old.id; });
    // An unknown folder leaves the list unchanged and still returns true.
    if (it == items_.end())
        return true;
    auto index = static_cast<std::size_t>(it - items_.begin());
    insertItem(updated, index);
    // The insert pushed the old record to index + 1. The swap therefore notifies and saves twice.
    if (items_.size() > count)
        removeItem(index + 1);
    return true;
}

}  // namespace tallowmark
