#pragma once
// What the program answers when one of its notifications is delivered or opened. Both calls
// arrive on the main thread.

#include <functional>

#include "platform/notify/Request.hpp"

namespace notify {

class NotificationCenterDelegate {
  public:
    virtual ~NotificationCenterDelegate() = default;

    // A notification is due. It is shown and sounded as the completion says (kPresentBanner,
    // kPresentSound), from any thread; without a call of the completion nothing is shown.
    virtual void willPresent(const Notification&,
                             std::function<void(unsigned options)> completion) {
        completion(kPresentBanner | kPresentSound);
    }
    // The user opened a delivered notification.
    virtual void didReceive(const Response&, std::function<void()> completion) { completion(); }
};

}  // namespace notify
