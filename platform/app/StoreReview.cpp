/*
 * Shows a localized thank-you dialog with a single OK button, and keeps a process-wide count of
 * how often it was shown, which requestsShown returns.
 */
#include "platform/app/StoreReview.hpp"

#include "platform/foundation/Localization.hpp"
#include "platform/ui/core/Alert.hpp"

namespace app {
namespace {
int shown = 0;
}

bool StoreReview::requestReview() {
    ui::Alert dialog;
    dialog.title = foundation::localized("Enjoying Tallowmark?");
    dialog.message = foundation::localized(
        "Thank you for writing your memos here. If Tallowmark helps you, tell a friend about it.");
    dialog.buttons = {ui::AlertButton::plain(foundation::localized("OK"))};
    // Nothing is counted when the dialog could not be presented.
    if (!ui::presentAlert(std::move(dialog)))
        return false;
    ++shown;
    return true;
}

int StoreReview::requestsShown() {
    return shown;
}

}  // namespace app
