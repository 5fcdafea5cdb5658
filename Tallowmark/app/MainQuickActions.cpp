// Quick actions that the composer answers (to-do, reminder, location) arriving while bulk edit
// or the search panel stands in the composer's place.

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/composer/AddMemo.hpp"

namespace tallowmark {

// The composer on screen answers the notice itself. Otherwise the mode that hides it ends and
// the action waits in the composer's draft, to run once the composer is back.
void Main::quickActionWithoutComposer(const foundation::Notification& notice) {
    if (composer())
        return;
    if (*isEdit_)
        toggleEditMode();
    if (isSearching())
        clearSearch();
    AddMemo::Fields draft = composerDraft_.value_or(AddMemo::Fields{});
    draft.pendingAction = notice.name;
    composerDraft_ = std::move(draft);
}

}  // namespace tallowmark
