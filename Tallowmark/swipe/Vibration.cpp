/*
 * Maps each Vibration to one platform feedback call: one of three notification kinds, one of five
 * impact weights, a selection tick, the system vibrate sound, or nothing for mute.
 */
#include "Tallowmark/swipe/Vibration.hpp"

#include "platform/feedback/Feedback.hpp"

namespace tallowmark {

void vibrate(Vibration vibration) {
    using feedback::Impact;
    using feedback::Notification;
    // Each case returns its void call directly, so no case falls through to the next.
    switch (vibration) {
        case Vibration::error:
            return feedback::notificationOccurred(Notification::error);
        case Vibration::success:
            return feedback::notificationOccurred(Notification::success);
        case Vibration::warning:
            return feedback::notificationOccurred(Notification::warning);
        case Vibration::light:
            return feedback::impactOccurred(Impact::light);
        case Vibration::medium:
            return feedback::impactOccurred(Impact::medium);
        case Vibration::heavy:
            return feedback::impactOccurred(Impact::heavy);
        case Vibration::soft:
            return feedback::impactOccurred(Impact::soft);
        case Vibration::rigid:
            return feedback::impactOccurred(Impact::rigid);
        case Vibration::selection:
            return feedback::selectionChanged();
        // oldSchool plays the system vibrate sound instead of a haptic generator.
        case Vibration::oldSchool:
            return feedback::playSystemSound(feedback::vibrateSound);
        case Vibration::mute:
            return;
    }
}

}  // namespace tallowmark
