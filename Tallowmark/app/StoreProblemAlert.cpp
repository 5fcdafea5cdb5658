/*
 * Turns store events into what the user sees. `startObserving` subscribes to three notifications
 * and also replays what the memo list already recorded before it subscribed. Store problems pass
 * through `show`, which keeps one alert in `problem_` and `isShown_` and uses two flags to tell a
 * run of failed retried saves once. Download failures go to the notice band, and store notices are
 * presented as separate alerts. `body` is an empty layer that only carries the alert.
 */
#include "Tallowmark/app/StoreProblemAlert.hpp"

#include "Tallowmark/model/CloudManager.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Placeholders.hpp"
#include "platform/ui/host/Host.hpp"
#include "platform/ui/host/Notice.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {

ui::Element StoreProblemAlert::body() {
    using namespace ui;
    // Hit testing is off so that the layer over the conversation takes no taps.
    return FillStack(Alignment::center, {})
        .allowsHitTesting(false)
        .alert(isShown_.binding(), alert());
}

void StoreProblemAlert::startObserving() {
    observers_.observe(Memo::kStoreProblemNotification, [this](const foundation::Notification& n) {
        // A missing "title" gives an empty title, and a missing "retried" counts as false.
        const auto* title = n.info<std::string>("title");
        const auto* retried = n.info<bool>("retried");
        show(title ? *title : "", n.objectText(), retried && *retried);
    });
    if (!memoList_.storeProblem().empty())
        show(Memo::kStoreProblemOpenTitle, memoList_.storeProblem(), false);
    observers_.observe(CloudManager::kDownloadProblemNotification,
                       [](const foundation::Notification& n) {
                           // A missing count is taken as 1, which selects the singular message.
                           const auto* count = n.info<std::size_t>("count");
                           showFailedDownloads(count ? *count : 1, n.objectText());
                       });
    // What a later load keeps aside is told as it happens; what the first did, now.
    observers_.observe(Memo::kStoreNoticeNotification, [](const foundation::Notification& n) {
        ui::presentAlert({Memo::kStoreNoticeTitle, n.objectText()});
    });
    if (!memoList_.storeNotice().empty())
        ui::presentAlert({Memo::kStoreNoticeTitle, memoList_.storeNotice()});
}

void StoreProblemAlert::showFailedDownloads(std::size_t count, const std::string& why) {
    // A count of 3 with reason R reads "3 files from iCloud could not be saved here (R): …".
    ui::showNotice(count == 1
                       ? foundation::localized(
                             "1 file from iCloud could not be saved here (%@): its memo shows it "
                             "empty until there is room for it.",
                             {why})
                       : foundation::localized(
                             "%@ files from iCloud could not be saved here (%@): their memos show "
                             "them empty until there is room for them.",
                             {std::to_string(count), why}));
}

void StoreProblemAlert::show(const std::string& title, const std::string& text, bool retried) {
    if (text.empty()) {
        // Saves work again: the episode is over, and its alert has nothing left to say.
        savesFailing_ = false;
        // Only an alert that tells of a retried save is closed here; an alert for an open or
        // never-storable problem stays on screen.
        if (*isShown_ && showsRetriedProblem_)
            isShown_.set(false);
        return;
    }
    if (retried) {
        // Told once per episode; behind another store problem, by the next failed retry.
        if (savesFailing_ || *isShown_)
            return;
        savesFailing_ = true;
    }
    // A non-retried problem always replaces whatever the alert shows, even while it is on screen.
    showsRetriedProblem_ = retried;
    problem_.set({title, text});
    if (!*isShown_)
        isShown_.set(true);
}

ui::Alert StoreProblemAlert::alert() const {
    ui::Alert alert;
    alert.title = problem_->first;
    alert.message = problem_->second;
    alert.buttons = {ui::AlertButton::cancel(foundation::localized("OK"))};
    return alert;
}

}  // namespace tallowmark
