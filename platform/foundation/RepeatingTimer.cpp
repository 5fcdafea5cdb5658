#include "platform/foundation/RepeatingTimer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/MainQueue.hpp"

namespace foundation {

namespace {
// A zero or negative interval would make runPending() spin forever.
constexpr double kShortestInterval = 0.001;
}  // namespace

struct RepeatingTimer::State : std::enable_shared_from_this<RepeatingTimer::State> {
    double interval = 1;
    std::function<void()> tick;
    bool running = true;
    double nextDue = 0;
    MainQueue::Ticket ticket = 0;

    void scheduleNext() {
        std::weak_ptr<State> weak = weak_from_this();
        double wait = std::max(0.0, nextDue - Clock::monotonic());
        ticket = MainQueue::schedule(wait, [weak] {
            if (auto state = weak.lock())
                state->fire();
        });
    }

    void fire() {
        if (!running)
            return;
        // Keep the state alive while the tick runs: the tick may destroy its own timer.
        auto self = shared_from_this();
        auto callback = tick;
        callback();
        if (!running)
            return;
        nextDue += interval;
        double now = Clock::monotonic();
        if (nextDue <= now) {
            // Ticks missed while the main thread was busy are not made up.
            nextDue = now + interval;
        }
        scheduleNext();
    }
};

RepeatingTimer::RepeatingTimer(double intervalSeconds, std::function<void()> tick)
    : state_(std::make_shared<State>()) {
    state_->interval = std::isfinite(intervalSeconds) ? std::max(kShortestInterval, intervalSeconds)
                                                      : kShortestInterval;
    state_->tick = std::move(tick);
    state_->nextDue = Clock::monotonic() + state_->interval;
    state_->scheduleNext();
}

RepeatingTimer::~RepeatingTimer() {
    cancel();
}

void RepeatingTimer::cancel() {
    if (!state_->running)
        return;
    state_->running = false;
    MainQueue::cancel(state_->ticket);
}

bool RepeatingTimer::isRunning() const {
    return state_->running;
}

}  // namespace foundation
