// What the conversation says when memos cannot be saved or the store cannot be opened. A run of
// failed saves that are retried is one episode: it shows one alert, however often the retries
// fail, and that alert goes away by itself once a save succeeds. A change that can never be
// stored, and the reason the store cannot be opened (at start and whenever a memo is refused for
// it), are always told, in place of whatever store problem is on screen.

#include "Tallowmark/app/Main.hpp"
#include "platform/foundation/Localization.hpp"

namespace tallowmark {

void Main::registerStoreProblemObserver() {
    observers_.observe(Memo::kStoreProblemNotification, [this](const foundation::Notification& n) {
        const auto* title = n.info<std::string>("title");
        const auto* retried = n.info<bool>("retried");
        showStoreProblem(title ? *title : "", n.objectText(), retried && *retried);
    });
    if (!memoList_->storeProblem().empty())
        showStoreProblem(Memo::kStoreProblemOpenTitle, memoList_->storeProblem(), false);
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
