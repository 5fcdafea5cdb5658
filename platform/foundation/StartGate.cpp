#include "platform/foundation/StartGate.hpp"

#include <utility>
#include <vector>

namespace foundation {

namespace {

struct StartGateState {
    bool held = false;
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

void StartGate::open() {
    StartGateState& state = startGateState();
    state.held = false;
    // Work queued by the work being run runs at once, the gate being open.
    std::vector<std::function<void()>> waiting = std::exchange(state.waiting, {});
    for (auto& work : waiting)
        work();
}

void StartGate::whenOpen(std::function<void()> work) {
    StartGateState& state = startGateState();
    if (state.held)
        state.waiting.push_back(std::move(work));
    else
        work();
}

}  // namespace foundation
