/*
 * Lets the application take over notification delivery at launch, gives each connecting scene a
 * configuration whose delegate is a new CustomSceneDelegate, and passes opened reminders on as a
 * RemindDidReceive post carrying the request's identifier. A shortcut given at connection is
 * stored in lastShortcutItem for later readers. Both notification callbacks ignore requests that
 * have no trigger or that arrive before willFinishLaunching has run.
 */
#include "Tallowmark/app/AppDelegate.hpp"

#include <memory>
#include <string>

#include "Tallowmark/app/CustomSceneDelegate.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/NotificationCenter.hpp"

namespace tallowmark {
namespace {

// Only the two trigger kinds named here produce a log line; any other trigger writes nothing.
void logTrigger(const app::NotificationRequest& request, const std::string& tag) {
    using Trigger = app::NotificationRequest::Trigger;
    if (request.trigger == Trigger::timeInterval) {
        foundation::logInfo("Notification " + tag + ", Is class UNTimeIntervalNotificationTrigger");
    } else if (request.trigger == Trigger::calendar) {
        foundation::logInfo("Notification " + tag + ", Is class UNCalendarNotificationTrigger");
    }
}

}  // namespace

bool AppDelegate::willFinishLaunching() {
    // Reminder delivery arrives through these callbacks once the notification area hands
    // its deliveries to the application delegate.
    isNotificationDelegate_ = true;
    return true;
}

app::SceneConfiguration AppDelegate::configurationForConnectingScene(
    const app::SceneConnectionOptions& options) {
    // A shortcut overwrites the stored one only when present, so a scene connecting without one
    // keeps the earlier item.
    if (options.shortcutItem)
        lastShortcutItem() = options.shortcutItem;
    app::SceneConfiguration configuration;
    configuration.name = "Custom Configuration";
    // This is a factory rather than an object: each call builds a new scene delegate, owned by the
    // returned unique_ptr.
    configuration.makeDelegate = [] { return std::make_unique<CustomSceneDelegate>(); };
    return configuration;
}

void AppDelegate::notificationWillPresent(const app::NotificationRequest& request) {
    // Presentation only logs and posts nothing, unlike the response handler below.
    if (!isNotificationDelegate_ || request.trigger == app::NotificationRequest::Trigger::none)
        return;
    logTrigger(request, "willPresent");
}

void AppDelegate::notificationDidReceiveResponse(const app::NotificationRequest& request) {
    // Deliveries reach the program only once it has taken them over at launch.
    if (!isNotificationDelegate_ || request.trigger == app::NotificationRequest::Trigger::none)
        return;
    // Observers find the reminder under the "remind_id" key; for example, a request with
    // identifier "abc" posts {remind_id: "abc"}.
    foundation::NotificationCenter::defaultCenter().post(
        NotificationName::RemindDidReceive, static_cast<const void*>(this),
        foundation::UserInfo{{"remind_id", request.identifier}});
    logTrigger(request, "did receive");
}

}  // namespace tallowmark
