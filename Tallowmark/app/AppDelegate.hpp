#pragma once
// The application's delegate: portrait only, one "Custom Configuration" scene, and the door
// through which opened reminders enter the program.

#include "platform/app/ApplicationDelegate.hpp"

namespace tallowmark {

class AppDelegate : public app::ApplicationDelegate {
  public:
    bool willFinishLaunching() override;
    unsigned supportedOrientations() const override { return app::kPortrait; }
    app::SceneConfiguration configurationForConnectingScene(
        const app::SceneConnectionOptions& options) override;
    void notificationWillPresent(const app::NotificationRequest& request) override;
    void notificationDidReceiveResponse(const app::NotificationRequest& request) override;

    bool isNotificationDelegate() const { return isNotificationDelegate_; }

  private:
    bool isNotificationDelegate_ = false;
};

}  // namespace tallowmark
