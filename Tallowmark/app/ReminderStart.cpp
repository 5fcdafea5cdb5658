#include "Tallowmark/app/ReminderStart.hpp"

#include <string>
#include <utility>

#include "platform/foundation/Localization.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/ui/core/Alert.hpp"
#include "platform/ui/host/AfterFirstFrame.hpp"

namespace tallowmark {

namespace {

// Stored reminders that will not arrive as they were stored are told over the conversation.
void tellLostReminders(const notify::NotificationCenter& reminders) {
    std::string text;
    for (const std::string& problem : reminders.storeProblems())
        text += (text.empty() ? "" : "\n\n") + problem;
    if (text.empty())
        return;
    foundation::MainQueue::async([text] {
        ui::presentAlert({foundation::localized("Reminders not kept"), text});
    });
}

}  // namespace

ReminderStart::ReminderStart(notify::NotificationCenterDelegate& delivery, CenterSource center)
    : delivery_(delivery), source_(std::move(center)) {}

ReminderStart::~ReminderStart() {
    foundation::MainQueue::cancel(longestWait_);
}

notify::NotificationCenter& ReminderStart::open() {
    if (center_)
        return *center_;
    foundation::MainQueue::cancel(longestWait_);
    notify::NotificationCenter& center = source_();
    center.setDelegate(&delivery_);
    center.start();
    center_ = &center;
    tellLostReminders(center);
    for (OpenWork& work : std::exchange(waiting_, {}))
        work(center);
    return center;
}

void ReminderStart::openAfterFirstFrame(QWidget& window) {
    auto openIfLiving = [this, alive = liveness_.token()] {
        if (!alive.expired())
            open();
    };
    ui::afterFirstFrame(window, openIfLiving);
    longestWait_ = foundation::MainQueue::schedule(kLongestWaitSeconds, openIfLiving);
}

void ReminderStart::whenOpen(OpenWork work) {
    if (center_)
        work(*center_);
    else
        waiting_.push_back(std::move(work));
}

}  // namespace tallowmark
