// Bulk-edit mode of the conversation: the Edit button, the selection boxes' reports, select all
// and none, and the edit bar in the composer's place.

#include <algorithm>

#include "Tallowmark/app/EditCheck.hpp"
#include "Tallowmark/app/EditView.hpp"
#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {
namespace {

void removeKey(std::vector<std::string>& keys, const std::string& key) {
    auto found = std::find(keys.begin(), keys.end(), key);
    if (found != keys.end())
        keys.erase(found);
}

}  // namespace

void Main::toggleEditMode() {
    ui::withAnimation([this] {
        isEdit_.set(!*isEdit_);
        editText_.set(*isEdit_ ? "Done" : "Edit");
        if (*isEdit_)
            foundation::NotificationCenter::defaultCenter().post(
                NotificationName::EditCheckAllhNotificationName, static_cast<const void*>(this),
                foundation::UserInfo{{"isCheck", false}});
    });
    AudioHelper::shared().setEditSelectArray({});
    editSelectArray_.set({});
}

void Main::updateSelection(const foundation::Notification& notice) {
    if (const auto* memo = notice.info<MemoItem>("memo")) {
        const std::string key = memo->id.uuidString();
        const bool selected = memo->editCheck;
        editSelectArray_.modify([&](std::vector<std::string>& keys) {
            removeKey(keys, key);
            if (selected)
                keys.push_back(key);
        });
    }
    selectionChanged();
}

// The copy that the boxes and the edit bar read, and the notice that makes the bar read it.
void Main::selectionChanged() {
    AudioHelper::shared().setEditSelectArray(*editSelectArray_);
    foundation::NotificationCenter::defaultCenter().post(
        NotificationName::EditCheckBackNotificationName, static_cast<const void*>(this),
        foundation::UserInfo{{"memo", *memoItem_}});
}

// Select all takes every stored memo, also those a search hides, each key once in the store's
// order after any keys of memos no longer stored.
void Main::setAllSelected(const foundation::Notification& notice) {
    const auto* all = notice.info<bool>("isCheck");
    if (!all)
        return;
    if (!*all) {
        AudioHelper::shared().setEditSelectArray({});
        editSelectArray_.set({});
        return;
    }
    editSelectArray_.modify([&](std::vector<std::string>& keys) {
        std::unordered_set<std::string> stored;
        stored.reserve(memoList_->items().size());
        for (const MemoItem& memo : memoList_->items())
            stored.insert(memo.id.uuidString());
        std::erase_if(keys, [&](const std::string& key) { return stored.count(key) != 0; });
        for (const MemoItem& memo : memoList_->items())
            keys.push_back(memo.id.uuidString());
    });
    AudioHelper::shared().setEditSelectArray(*editSelectArray_);
}

void Main::registerSelectionObservers() {
    observers_.observe(
        NotificationName::DeleteCheckAllhNotificationName,
        [this](const foundation::Notification&) { isShowDeleteView_.set(!*isShowDeleteView_); });
    observers_.observe(NotificationName::EditCheckhNotificationName,
                       [this](const foundation::Notification& n) { updateSelection(n); });
    observers_.observe(NotificationName::EditCheckAllhNotificationName,
                       [this](const foundation::Notification& n) { setAllSelected(n); });
}

ui::Element Main::editBarElement() {
    return ui::Element(child<EditView>("editbar", false));
}

ui::Element Main::selectionBox(ui::View& owner, const MemoItem& memo) {
    using namespace ui;
    return VStack({.spacing = 0},
                  {owner.embed<EditCheck>("select." + memo.id.uuidString(), EditCheckInputs{memo}),
                   Spacer()})
        .frame(30, std::nullopt);
}

}  // namespace tallowmark
