#pragma once
// When a start of the program opens the reminders' store. Opening it, loading what is pending
// and arming what is due happens once per process. A start without a window needs the reminders
// at once (it ends when none is pending); one that opens the window opens them just after its
// first frame, which shows none of them, or after kLongestWaitSeconds when no frame has come (a
// window the desktop does not draw must not hold back a due reminder). Once they are open, the
// user is told once of stored reminders that will not arrive as they were stored.

#include <functional>
#include <vector>

#include "platform/foundation/Liveness.hpp"
#include "platform/foundation/MainQueue.hpp"

class QWidget;

namespace notify {
class NotificationCenter;
class NotificationCenterDelegate;
}  // namespace notify

namespace tallowmark {

class ReminderStart {
  public:
    static constexpr double kLongestWaitSeconds = 2.0;
    using CenterSource = std::function<notify::NotificationCenter&()>;
    using OpenWork = std::function<void(notify::NotificationCenter&)>;

    // `center` makes or finds the program's centre: it is asked only as the reminders open.
    ReminderStart(notify::NotificationCenterDelegate& delivery, CenterSource center);
    ~ReminderStart();
    ReminderStart(const ReminderStart&) = delete;
    ReminderStart& operator=(const ReminderStart&) = delete;

    // Opens the reminders now unless they are open; the centre either way.
    notify::NotificationCenter& open();
    // Opens them once `window` has drawn its first frame, or after the longest wait.
    void openAfterFirstFrame(QWidget& window);
    // Runs `work` with the centre once the reminders are open (at once when they are).
    void whenOpen(OpenWork work);
    bool isOpen() const { return center_ != nullptr; }

  private:
    notify::NotificationCenterDelegate& delivery_;
    CenterSource source_;
    notify::NotificationCenter* center_ = nullptr;
    std::vector<OpenWork> waiting_;
    foundation::MainQueue::Ticket longestWait_ = 0;
    foundation::Liveness liveness_;
};

}  // namespace tallowmark
