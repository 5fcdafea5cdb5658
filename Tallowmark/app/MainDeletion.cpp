// The conversation's deletions: one memo from its row, or the bulk selection, each after an alert.

#include <algorithm>
#include <unordered_set>

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/app/MemoDeletion.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Placeholders.hpp"
#include "platform/ui/host/Animation.hpp"

namespace tallowmark {

void Main::rowDeleteAction(const MemoItem& memo) {
    editMemoItem_.set(memo);
    isShowDeleteAlert_.set(!*isShowDeleteAlert_);
}

// The memo's text is inserted as it stands: a "%@" or "%n" typed in a memo stays literal.
ui::Alert Main::deleteAlert() {
    ui::Alert alert;
    alert.title = foundation::localized("Delete");
    alert.message = foundation::localized("Delete %@?", {editMemoItem_->text});
    alert.buttons = {
        ui::AlertButton::plain(foundation::localized("OK"), [this] { confirmDelete(); }),
        ui::AlertButton::plain(foundation::localized("Cancel"))};
    return alert;
}

void Main::confirmDelete() {
    if (editMemoItem_->type == "0")
        return;
    // The memo the row showed goes, not another bearing its identifier.
    if (std::optional<std::size_t> index = memoList_->positionOf(*editMemoItem_))
        ui::withAnimation([&] { deleteMemo(*index); });
}

void Main::deleteMemo(std::size_t index) {
    MemoDeletion::deleteMemo(*memoList_, index, static_cast<const void*>(this));
}

ui::Alert Main::bulkDeleteAlert() {
    ui::Alert alert;
    alert.title = foundation::localized("Delete");
    alert.buttons = {
        ui::AlertButton::plain(foundation::localized("OK"), [this] { deleteSelection(); }),
        ui::AlertButton::plain(foundation::localized("Cancel"))};
    return alert;
}

// The deleted memos leave the selection (and its copy for the boxes and the edit bar), so that
// Share and Delete offer only what is still there; a memo the store kept stays selected.
void Main::deleteSelection() {
    std::vector<std::string> chosen = *editSelectArray_;
    ui::withAnimation(
        [&] { MemoDeletion::deleteMemos(*memoList_, chosen, static_cast<const void*>(this)); });
    std::unordered_set<std::string> stored;
    stored.reserve(memoList_->items().size());
    for (const MemoItem& memo : memoList_->items())
        stored.insert(memo.id.uuidString());
    editSelectArray_.modify([&](std::vector<std::string>& keys) {
        std::erase_if(keys, [&](const std::string& key) { return stored.count(key) == 0; });
    });
    selectionChanged();
}

}  // namespace tallowmark
