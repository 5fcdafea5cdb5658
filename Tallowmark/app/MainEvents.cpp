// The conversation's reactions to the event bus that touch the memos: replacing a memo whose
// to-do line changed, renaming, scrolling to a delivered reminder, and the cloud copy of the
// collection whenever the memo count changed.

#include <algorithm>

#include "Tallowmark/app/AudioPanels.hpp"
#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "platform/foundation/MainQueue.hpp"

namespace tallowmark {

void Main::replaceChangedMemo(const foundation::Notification& notice) {
    const auto* changed = notice.info<MemoItem>("memoItem");
    if (!changed)
        return;
    // The memo as the row read it ("stored"), when given, is the one the row belongs to.
    const auto* stored = notice.info<MemoItem>("stored");
    std::optional<std::size_t> index = memoList_->positionOf(stored ? *stored : *changed);
    if (!index)
        return;
    memoList_->removeItem(*index);
    memoList_->insertItem(*changed, *index);
}

void Main::renameChosenMemo(const foundation::Notification& notice) {
    if (const auto* name = std::any_cast<std::string>(&notice.object))
        renameChosenMemo(*name);
}

// The memo is remembered by its identifier: the list may change before the scroll runs.
void Main::scrollToReminder(const foundation::Notification& notice) {
    const auto* id = notice.info<std::string>("remind_id");
    if (!id)
        return;
    const auto& items = memoList_->items();
    bool stored = std::any_of(items.begin(), items.end(),
                              [&](const MemoItem& m) { return m.id.uuidString() == *id; });
    if (!stored)
        return;
    foundation::MainQueue::asyncAfter(0.1, [this, target = *id, alive = alive()] {
        if (alive.expired())
            return;
        const auto& now = memoList_->items();
        bool present = std::any_of(now.begin(), now.end(),
                                   [&](const MemoItem& m) { return m.id.uuidString() == target; });
        if (present)
            scrollProxy_.scrollTo(target, std::nullopt, true);
    });
}

void Main::finishRecording() {
    if (AudioPanels* panels = audio())
        panels->finishRecording();
    scrollToNewest(0.1);
}

void Main::scrollToNewest(double delay) {
    if (memoList_->items().size() < 3)
        return;
    AddMemo::hideKeyboard();
    foundation::MainQueue::asyncAfter(delay, [this, alive = alive()] {
        if (alive.expired() || memoList_->items().empty())
            return;
        scrollProxy_.scrollTo(memoList_->items().front().id.uuidString(), std::nullopt, true);
    });
}

// The pass uploads the media of every stored memo the cloud does not know, whatever the search
// shows.
void Main::startCloudPass() {
    cloudM_.prepareContainer();
    // Without a cloud folder there is no pass, and no copy of the collection for one.
    if (!cloudM_.iCloudubiquityURL)
        return;
    cloudM_.loactItems = memoList_->items().newestFirst();
    cloudM_.memoStore = memoList_.get();
    cloudM_.startQuery();
}

// Memos from the cloud reach the store as insertions, which the list shows as they come; what a
// notice still asks for is to draw again the rows whose media may just have arrived. However many
// notices a turn brings, that happens once, on the next turn.
void Main::cloudFilesArrived() {
    if (cloudRefreshQueued_)
        return;
    cloudRefreshQueued_ = true;
    foundation::MainQueue::async([this, alive = alive()] {
        if (alive.expired())
            return;
        cloudRefreshQueued_ = false;
        cloudArrivals_.set(*cloudArrivals_ + 1);
    });
}

// Called before each change of the memos. The copy is refreshed once, after the turn's last
// change, and only when the count then differs: a memo replaced by removing and inserting it
// uploads nothing, and a bulk deletion uploads once.
void Main::noteCountChange() {
    if (cloudCheckQueued_)
        return;
    cloudCheckQueued_ = true;
    foundation::MainQueue::async([this, alive = alive()] {
        if (alive.expired())
            return;
        cloudCheckQueued_ = false;
        std::size_t count = memoList_->items().size();
        if (count == cloudCount_)
            return;
        cloudCount_ = count;
        cloudM_.uploadStoredCollection();
    });
}

}  // namespace tallowmark
