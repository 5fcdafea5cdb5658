#pragma once
// A list of folders kept under the preferences key "folders". The conversation does not use it;
// it uses the one folder its memo store holds.

#include <vector>

#include "Tallowmark/model/FolderItem.hpp"
#include "platform/foundation/Observable.hpp"

namespace tallowmark {

class Folder : public foundation::Observable {
  public:
    static constexpr const char* kStorageKey = "folders";

    // `items` is published: every change notifies, then saves.
    const std::vector<FolderItem>& items() const { return items_; }
    void setItems(std::vector<FolderItem> items);
    void insertItem(FolderItem item, std::size_t index);
    void removeItem(std::size_t index);

    void save();
    // Puts `updated` where the folder with old's `id` is; true in every case.
    bool update(const FolderItem& old, const FolderItem& updated);

  private:
    std::vector<FolderItem> items_;
};

}  // namespace tallowmark
