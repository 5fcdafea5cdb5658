/*
 * Builds the text-field alert and shows it on the host in front, handing OK's text back through
 * the folderName binding.
 */
#include "Tallowmark/bridges/SuperAlert.hpp"

#include "Tallowmark/bridges/TopViewController.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/ui/host/Host.hpp"

namespace tallowmark {

ui::Alert SuperAlert::makeAlert() const {
    ui::Alert alert;
    alert.title = title;
    alert.message = message;
    // Empty placeholder and empty start text, so an untouched field hands back "".
    alert.textField = ui::AlertTextField{"", ""};
    ui::AlertButton ok = ui::AlertButton::plain(foundation::localized("OK"));
    // The lambda holds its own copy of the binding.
    ok.textAction = [target = folderName](const std::string& entered) { target.set(entered); };
    alert.buttons = {ui::AlertButton::cancel(foundation::localized("Cancel")), ok};
    return alert;
}

bool SuperAlert::present() const {
    ui::Host* window = foregroundKeyWindow();
    // No host in front, or one with no layer tree, means no alert is built and false comes back.
    if (!window || !topMostViewController(*window))
        return false;
    return window->presentAlert(makeAlert());
}

}  // namespace tallowmark
