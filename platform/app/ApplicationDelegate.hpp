#pragma once
// What the program answers to the application: launch, orientation, scene configuration and
// the delivery of its local notifications.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/SceneDelegate.hpp"
#include "platform/app/ShortcutItem.hpp"

namespace app {

enum OrientationMask : unsigned { kPortrait = 2, kLandscapeLeft = 16, kLandscapeRight = 8 };

struct SceneConnectionOptions {
    std::optional<ShortcutItem> shortcutItem;  // the quick action that launched the program
};

struct SceneConfiguration {
    std::string name;
    std::string role = "window-application";
    std::function<std::unique_ptr<SceneDelegate>()> makeDelegate;
};

// A delivered local notification as the notification area hands it over.
struct NotificationRequest {
    enum class Trigger { none, timeInterval, calendar };
    std::string identifier;
    Trigger trigger = Trigger::none;
};

class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;
    virtual bool willFinishLaunching() { return true; }
    virtual unsigned supportedOrientations() const { return kPortrait; }
    virtual SceneConfiguration configurationForConnectingScene(const SceneConnectionOptions&) = 0;
    virtual void notificationWillPresent(const NotificationRequest&) {}
    virtual void notificationDidReceiveResponse(const NotificationRequest&) {}
};

}  // namespace app
