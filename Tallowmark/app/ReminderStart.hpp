#pragma once
// When a start of the program opens the reminders' store. Opening it, loading what is pending
// and arming what is due happens once per process. A start without a window needs the reminders
// at once (it ends when none is pending); one that opens the window opens them with the rest of
// what its first frame does not need, once the start gate opens (foundation::StartGate). Once
// they are open, the user is told once of stored reminders that will not arrive as they were
// stored.

#include <functional>

#include "platform/foundation/Liveness.hpp"

namespace notify {
class NotificationCenter;
class NotificationCenterDelegate;
}  // namespace notify

namespace tallowmark {

class ReminderStart {
  public:
    using CenterSource = std::function<notify::NotificationCenter&()>;
    using OpenWork = std::function<void(notify::NotificationCenter&)>;

    // `center` makes or finds the program's centre: it is asked only as the reminders open.
    ReminderStart(notify::NotificationCenterDelegate& delivery, CenterSource center);
    ReminderStart(const ReminderStart&) = delete;
    ReminderStart& operator=(const ReminderStart&) = delete;

    // Opens the reminders now unless they are open; the centre either way.
    notify::NotificationCenter& open();
    // Opens them once the start gate opens (at once when it is not held), then runs `then` with
    // the centre.
    void openOnceStarted(OpenWork then);
    bool isOpen() const { return center_ != nullptr; }

  private:
    notify::NotificationCenterDelegate& delivery_;
    CenterSource source_;
    notify::NotificationCenter* center_ = nullptr;
    foundation::Liveness liveness_;
};

}  // namespace tallowmark
