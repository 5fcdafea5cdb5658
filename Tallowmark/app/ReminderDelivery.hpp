#pragma once
// Hands the notification centre's deliveries to the application delegate. A reminder due while
// the window is in front is shown and sounded like any other; an opened one brings the window
// up and is posted as "RemindDidReceive", on which the conversation scrolls to it.

#include <functional>

#include "platform/notify/NotificationCenterDelegate.hpp"

namespace app {
class ApplicationDelegate;
}

namespace tallowmark {

class ReminderDelivery : public notify::NotificationCenterDelegate {
  public:
    // `delivered` runs after each delivery (the windowless program checks whether to go on).
    explicit ReminderDelivery(app::ApplicationDelegate& delegate,
                              std::function<void()> delivered = {});

    void willPresent(const notify::Notification& notification,
                     std::function<void(unsigned options)> completion) override;
    void didReceive(const notify::Response& response, std::function<void()> completion) override;

  private:
    app::ApplicationDelegate& delegate_;
    std::function<void()> delivered_;
};

}  // namespace tallowmark
