/*
 * Passes notification-centre deliveries on to the application delegate. Each presentation is
 * reported to the delegate, completed as banner plus sound, and then followed by the optional
 * delivered callback. A response is forwarded only for the default action, after asking the
 * application to handle "open"; every response is completed.
 */
#include "Tallowmark/app/ReminderDelivery.hpp"

#include "platform/app/Application.hpp"
#include "platform/app/ApplicationDelegate.hpp"

namespace tallowmark {
namespace {

// Only the identifier is carried over, and each request is marked as calendar-triggered.
app::NotificationRequest requestOf(const notify::Request& request) {
    // Every reminder is scheduled with a calendar trigger.
    return {request.identifier, app::NotificationRequest::Trigger::calendar};
}

}  // namespace

ReminderDelivery::ReminderDelivery(app::ApplicationDelegate& delegate,
                                   std::function<void()> delivered)
    : delegate_(delegate), delivered_(std::move(delivered)) {}

void ReminderDelivery::willPresent(const notify::Notification& notification,
                                   std::function<void(unsigned options)> completion) {
    delegate_.notificationWillPresent(requestOf(notification.request));
    // In front or not, a reminder is shown and heard.
    completion(notify::kPresentBanner | notify::kPresentSound);
    // Runs after completion, so the presentation is already settled when the callback checks
    // whether to continue.
    if (delivered_)
        delivered_();
}

void ReminderDelivery::didReceive(const notify::Response& response,
                                  std::function<void()> completion) {
    // Responses from other actions, such as dismissal, skip the delegate and are only completed.
    if (response.actionIdentifier == "default") {
        app::Application::shared().handleRequest("open");
        delegate_.notificationDidReceiveResponse(requestOf(response.notification.request));
    }
    completion();
}

}  // namespace tallowmark
