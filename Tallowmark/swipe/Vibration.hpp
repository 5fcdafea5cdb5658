#pragma once
// One haptic or sound that a swipe row plays. Each vibrate() stands alone: nothing is prepared
// before or kept after.

namespace tallowmark {

enum class Vibration {
    error,
    success,
    warning,
    light,
    medium,
    heavy,
    soft,
    rigid,
    selection,
    oldSchool,
    mute
};

void vibrate(Vibration vibration);

}  // namespace tallowmark
