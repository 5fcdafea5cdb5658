// What the conversation says when memos cannot be saved or the store cannot be opened. A run of
// failed saves that are retried is one episode: it shows one alert, however often the retries
// fail, and that alert goes away by itself once a save succeeds. A change that can never be
// stored, and the reason the store cannot be opened (at start and whenever a memo is refused for
// it), are always told, in place of whatever store problem is on screen. Files of the cloud that
// could not be saved here are told in the notice band: their bubbles show empty, and the reason
// would otherwise be in the log alone.

#include <string>

#include "Tallowmark/app/Main.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Placeholders.hpp"
#include "platform/ui/host/Notice.hpp"

namespace tallowmark {

void Main::registerStoreProblemObserver() {
    observers_.observe(Memo::kStoreProblemNotification, [this](const foundation::Notification& n) {
        const auto* title = n.info<std::string>("title");
        const auto* retried = n.info<bool>("retried");
        showStoreProblem(title ? *title : "", n.objectText(), retried && *retried);
    });
    if (!memoList_->storeProblem().empty())
        showStoreProblem(Memo::kStoreProblemOpenTitle, memoList_->storeProblem(), false);
    observers_.observe(CloudManager::kDownloadProblemNotification,
                       [](const foundation::Notification& n) {
                           const auto* count = n.info<std::size_t>("count");
                           showFailedDownloads(count ? *count : 1, n.objectText());
                       });
}

void Main::showFailedDownloads(std::size_t count, const std::string& why) {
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

void Main::showStoreProblem(const std::string& title, const std::string& text, bool retried) {
    if (text.empty()) {
        // Saves work again: the episode is over, and its alert has nothing left to say.
        savesFailing_ = false;
        if (*isShowStoreProblem_ && showsRetriedProblem_)
            isShowStoreProblem_.set(false);
        return;
    }
    if (retried) {
        // Told once per episode; behind another store problem, by the next failed retry.
        if (savesFailing_ || *isShowStoreProblem_)
            return;
        savesFailing_ = true;
    }
    showsRetriedProblem_ = retried;
    storeProblem_.set({title, text});
    if (!*isShowStoreProblem_)
        isShowStoreProblem_.set(true);
}

ui::Alert Main::storeProblemAlert() {
    ui::Alert alert;
    alert.title = storeProblem_->first;
    alert.message = storeProblem_->second;
    alert.buttons = {ui::AlertButton::cancel(foundation::localized("OK"))};
    return alert;
}

}  // namespace tallowmark
