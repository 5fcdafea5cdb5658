/*
 * Opens the reminders' notification centre at most once per object. open asks the source for the
 * centre, sets the delivery delegate, starts it, caches it and reports stored-reminder problems;
 * later calls return the cached centre. openOnceStarted defers open until the start gate lets work
 * through.
 */
#include "Tallowmark/app/ReminderStart.hpp"

#include <string>
#include <utility>

#include "platform/foundation/Localization.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/StartGate.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/ui/core/Alert.hpp"

namespace tallowmark {

namespace {

// Stored reminders that will not arrive as they were stored are told over the conversation.
void tellLostReminders(const notify::NotificationCenter& reminders) {
    std::string text;
    for (const std::string& problem : reminders.storeProblems())
        text += (text.empty() ? "" : "\n\n") + problem;
    if (text.empty())
        return;
    // The alert is shown from the main queue, with its own copy of the text.
    foundation::MainQueue::async([text] {
        ui::presentAlert({foundation::localized("Reminders not kept"), text});
    });
}

}  // namespace

ReminderStart::ReminderStart(notify::NotificationCenterDelegate& delivery, CenterSource center)
    : delivery_(delivery), source_(std::move(center)) {}

notify::NotificationCenter& ReminderStart::open() {
    // Once cached, the centre is never asked from the source again and problems are not reported a
    // second time.
    if (center_)
        return *center_;
    notify::NotificationCenter& center = source_();
    // The delegate is set before start so that deliveries made while starting reach it.
    center.setDelegate(&delivery_);
    center.start();
    center_ = &center;
    tellLostReminders(center);
    return center;
}

void ReminderStart::openOnceStarted(OpenWork then) {
    foundation::StartGate::whenOpen([this, alive = liveness_.token(), then = std::move(then)] {
        // The liveness token skips the work if this object was destroyed before the gate opened.
        if (!alive.expired())
            then(open());
    });
}

}  // namespace tallowmark
