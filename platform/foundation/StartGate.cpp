/*
 * Keeps one process-wide gate whose state lives in a function-local static. hold() closes it,
 * whenOpen() queues work while it is closed or runs it at once otherwise, and open() releases the
 * queue in arrival order. openAtTheLatestIn() arms a main-queue timer that opens the gate,
 * replacing any earlier timer, so only the last deadline counts.
 */
#include "platform/foundation/StartGate.hpp"

#include <utility>
#include <vector>

#include "platform/foundation/MainQueue.hpp"

namespace foundation {

namespace {

struct StartGateState {
    bool held = false;
    MainQueue::Ticket longestHold = 0;
    std::vector<std::function<void()>> waiting;
};

StartGateState& startGateState() {
    static StartGateState state;
    return state;
}

}  // namespace

void StartGate::hold() {
    startGateState().held = true;
}

void StartGate::openAtTheLatestIn(double seconds) {
    StartGateState& state = startGateState();
    if (!state.held)
        return;
    MainQueue::cancel(state.longestHold);
    state.longestHold = MainQueue::schedule(seconds, [] { StartGate::open(); });
}

void StartGate::open() {
    StartGateState& state = startGateState();
    state.held = false;
    // Cancelling the timer here keeps it from firing a later, needless open.
    MainQueue::cancel(std::exchange(state.longestHold, 0));
    // Work queued by the work being run runs at once, the gate being open.
    std::vector<std::function<void()>> waiting = std::exchange(state.waiting, {});
    for (auto& work : waiting)
        work();
}

bool StartGate::isHeld() {
    return startGateState().held;
}

void StartGate::whenOpen(std::function<void()> work) {
    StartGateState& state = startGateState();
    if (state.held)
        state.waiting.push_back(std::move(work));
    else
        work();
}

}  // namespace foundation
