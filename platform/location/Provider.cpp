/*
 * Connects one observable provider to the shared PositionSource. The constructor registers a
 * listener, replays the source's known state on a later turn and starts updates; the destructor
 * undoes all three. Reports from the source pass through the observable setters, and each new fix
 * answers the pending waitForFix callers. The alive_ token guards every queued callback against a
 * provider that is gone.
 */
#include "platform/location/Provider.hpp"

#include <utility>

namespace location {

Provider::Provider() {
    auto& source = PositionSource::shared();
    // The weak copy expires when the destructor resets alive_, so callbacks arriving later return.
    std::weak_ptr<bool> alive = alive_;
    listener_ = source.addListener({
        [this, alive](Authorization status) {
            if (!alive.expired())
                authorizationChanged(status);
        },
        [this, alive](const std::vector<Fix>& fixes) {
            if (!alive.expired())
                positionsDelivered(fixes);
        },
    });
    // As a platform manager would, the state known so far arrives on a later turn, not during
    // creation: first the authorization, then the source's last fix.
    foundation::MainQueue::async([this, alive] {
        if (alive.expired())
            return;
        auto& source = PositionSource::shared();
        if (source.authorization() != Authorization::notDetermined)
            authorizationChanged(source.authorization());
        // Replays the fix only when none has arrived yet, so a fresher delivery made before this
        // turn is not overwritten.
        if (auto fix = source.lastFix(); fix && !lastLocation_)
            positionsDelivered({*fix});
    });
    // Started after the listener is added, so no report from the start is missed.
    startUpdatingLocation();
}

Provider::~Provider() {
    *alive_ = false;
    alive_.reset();
    // Cancels every timeout so that none fires after destruction; answers still waiting are
    // dropped.
    for (auto& [id, waiter] : waiters_)
        foundation::MainQueue::cancel(waiter.timeout);
    stopUpdatingLocation();
    PositionSource::shared().removeListener(listener_);
}

void Provider::setLocationStatus(std::optional<Authorization> status) {
    // Subscribers are told before the value changes.
    publishWillChange();
    locationStatus_ = status;
}

void Provider::setLastLocation(std::optional<Fix> fix) {
    publishWillChange();
    lastLocation_ = fix;
    if (lastLocation_)
        answerWaiters();
}

void Provider::startUpdatingLocation() {
    if (updating_)
        return;
    updating_ = true;
    PositionSource::shared().startUpdates();
}

void Provider::stopUpdatingLocation() {
    if (!updating_)
        return;
    updating_ = false;
    PositionSource::shared().stopUpdates();
}

void Provider::authorizationChanged(Authorization status) {
    setLocationStatus(status);
}

void Provider::positionsDelivered(const std::vector<Fix>& fixes) {
    // Fixes are ignored while stopped, so the provider keeps the last fix from before the stop.
    if (fixes.empty() || !updating_)
        return;
    setLastLocation(fixes.back());
}

void Provider::waitForFix(double seconds, std::function<void(std::optional<Fix>)> done) {
    auto id = nextWaiter_++;
    std::weak_ptr<bool> alive = alive_;
    auto& waiter = waiters_[id];
    waiter.done = std::move(done);
    waiter.timeout = foundation::MainQueue::schedule(seconds, [this, alive, id] {
        if (alive.expired())
            return;
        auto found = waiters_.find(id);
        if (found == waiters_.end())
            return;
        auto answer = std::move(found->second.done);
        waiters_.erase(found);
        // Answers with whatever fix is held when the time runs out, which is empty if none came.
        answer(lastLocation_);
    });
    // With a fix already held, the waiter is answered on the next turn and the timeout just
    // scheduled is cancelled.
    if (lastLocation_)
        answerWaiters();
}

// Each waiter is answered on a later turn, so that callers never run inside a change notice.
void Provider::answerWaiters() {
    // The map is emptied first, so each waiter is answered exactly once.
    auto waiters = std::exchange(waiters_, {});
    for (auto& [id, waiter] : waiters) {
        foundation::MainQueue::cancel(waiter.timeout);
        foundation::MainQueue::async(
            [done = std::move(waiter.done), fix = lastLocation_] { done(fix); });
    }
}

}  // namespace location
