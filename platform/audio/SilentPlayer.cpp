/*
 * Simulates playback with a clock anchor and one pending finish. Each schedule bumps a shared
 * generation counter, and a finish runs only if the counter still matches. Pause, seek and
 * destruction therefore cancel it by bumping the counter or releasing it.
 */
#include "platform/audio/SilentPlayer.hpp"

#include <algorithm>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/MainQueue.hpp"

namespace audio {

SilentPlayer::SilentPlayer(std::string path, double duration)
    : Player(std::move(path)), duration_(duration) {}

SilentPlayer::~SilentPlayer() {
    ++*generation_;
}

double SilentPlayer::currentTime() const {
    if (!playing_)
        return position_;
    // Clamped so the time never passes the end while the finish is still pending.
    return std::min(duration_, position_ + foundation::Clock::monotonic() - anchor_);
}

bool SilentPlayer::play() {
    if (playing_)
        return true;
    // Playing from the end starts over at zero.
    if (position_ >= duration_)
        position_ = 0;
    anchor_ = foundation::Clock::monotonic();
    playing_ = true;
    scheduleFinish();
    return true;
}

void SilentPlayer::pause() {
    if (!playing_)
        return;
    position_ = currentTime();
    playing_ = false;
    ++*generation_;
}

void SilentPlayer::setCurrentTime(double seconds) {
    position_ = std::clamp(seconds, 0.0, duration_);
    anchor_ = foundation::Clock::monotonic();
    if (playing_)
        scheduleFinish();
}

void SilentPlayer::scheduleFinish() {
    int mine = ++*generation_;
    std::weak_ptr<int> generation = generation_;
    // With duration 10 and position 4, the finish fires after 6 seconds.
    foundation::MainQueue::asyncAfter(duration_ - position_, [this, generation, mine] {
        auto current = generation.lock();
        // The lock fails once the player is gone, so `this` is used only while the player is
        // alive.
        if (!current || *current != mine)
            return;  // paused, moved or released since
        position_ = duration_;
        playing_ = false;
        ++*current;
        finished(true);
    });
}

}  // namespace audio
