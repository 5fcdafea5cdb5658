// The conversation's deletions: one memo from its row, or the bulk selection, each after an alert.

#include <algorithm>
#include <ctime>
#include <string_view>
#include <utility>

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/app/MemoDeletion.hpp"
#include "Tallowmark/app/MemoFolder.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Placeholders.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/core/Animation.hpp"

namespace tallowmark {

namespace {

// Folders changed this recently are spared by the sweep at start.
constexpr int kRecentFolderSeconds = 5;

// Whether `key` is the identifier text, as written, of a memo among `stored` (sorted).
bool namesStoredMemo(const std::string& key, const std::vector<foundation::Uuid>& stored) {
    auto id = foundation::Uuid::parse(key);
    if (!id || !std::binary_search(stored.begin(), stored.end(), *id))
        return false;
    char written[36];
    id->format(written);
    return std::string_view(written, sizeof written) == key;
}

}  // namespace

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
// Keys are compared as identifiers: a text of every stored memo's identifier would cost a
// hundred thousand allocations in a large collection.
void Main::deleteSelection() {
    ui::withAnimation([&] {
        MemoDeletion::deleteMemos(*memoList_, *editSelectArray_, static_cast<const void*>(this));
    });
    std::vector<foundation::Uuid> stored;
    stored.reserve(memoList_->items().size());
    for (const MemoItem& memo : memoList_->items())
        stored.push_back(memo.id);
    std::sort(stored.begin(), stored.end());
    editSelectArray_.modify([&](std::vector<std::string>& keys) {
        if (stored.empty())
            keys.clear();
        else
            std::erase_if(keys,
                          [&](const std::string& key) { return !namesStoredMemo(key, stored); });
    });
    selectionChanged();
}

// A run that ended after storing a deletion and before removing the memo's folder left that folder
// behind: nothing else would ever remove it. Only a store that loaded whole tells which memos are
// gone; one that could not be opened, or kept memos aside, or holds no collection at all (a new
// or replaced store) leaves every folder where it is. A folder changed in the last seconds may
// belong to a memo being made right now, whose pictures are saved before the memo is stored.
void Main::removeStrayFolders() {
    if (std::exchange(strayFoldersChecked_, true))
        return;
    auto& preferences = foundation::Preferences::standard();
    if (preferences.openProblem() || !memoList_->storeProblem().empty() ||
        !memoList_->storeNotice().empty() || !memoList_->foundCollection()) {
        return;
    }
    std::vector<foundation::Uuid> stored;
    stored.reserve(memoList_->items().size());
    for (const MemoItem& memo : memoList_->items())
        stored.push_back(memo.id);
    timespec changedBefore{};
    clock_gettime(CLOCK_REALTIME, &changedBefore);
    changedBefore.tv_sec -= kRecentFolderSeconds;
    MemoFolder::removeStraysLater(std::move(stored), changedBefore);
}

}  // namespace tallowmark
