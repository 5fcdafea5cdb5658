/*
 * Builds a one-field alert whose buttons answer through the default notification center rather
 * than a return value, then shows it on the host in front.
 */
#include "Tallowmark/bridges/TextInputAlert.hpp"

#include "Tallowmark/bridges/TopViewController.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/core/Alert.hpp"
#include "platform/ui/host/Host.hpp"

namespace tallowmark {

void presentTextInputAlert(const std::string& title, const std::string& message,
                           const std::string& notificationName, const std::string& text,
                           std::function<void()> onCancel) {
    ui::Alert alert;
    alert.title = title;
    alert.message = message;
    // The caller's text fills the field at the start.
    alert.textField = ui::AlertTextField{"", text};
    ui::AlertButton cancel = ui::AlertButton::cancel(foundation::localized("Cancel"));
    // Both actions capture by value, as they run after this call has returned.
    cancel.action = [notificationName, onCancel] {
        // Cancelling the naming of a recording posts RECORD_RESUME before onCancel runs.
        if (notificationName == NotificationName::RECORD_NAME) {
            foundation::NotificationCenter::defaultCenter().post(NotificationName::RECORD_RESUME);
        }
        if (onCancel)
            onCancel();
    };
    ui::AlertButton ok = ui::AlertButton::plain(foundation::localized("OK"));
    // The entered text rides as the notification's object under the caller's name.
    ok.textAction = [notificationName](const std::string& entered) {
        foundation::NotificationCenter::defaultCenter().post(notificationName, entered);
    };
    alert.buttons = {cancel, ok};

    ui::Host* window = foregroundKeyWindow();
    // With no host or layer the alert is dropped here, so neither button can ever run.
    if (!window || !topMostViewController(*window))
        return;
    window->presentAlert(std::move(alert));
}

}  // namespace tallowmark
