/*
 * Gives the process-wide wall and monotonic clocks, which tests can freeze. While `manual` is set,
 * both readings come from the stored atomics instead of system_clock and steady_clock.
 */
#include "platform/foundation/Clock.hpp"

#include <atomic>
#include <chrono>

#include "platform/foundation/Date.hpp"

namespace foundation {

namespace {
std::atomic<bool> manual{false};
std::atomic<double> manualWall{0};
std::atomic<double> manualMonotonic{0};
}  // namespace

double Clock::now() {
    if (manual)
        return manualWall;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double Clock::monotonic() {
    if (manual)
        return manualMonotonic;
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Clock::useManual(double wallSecondsSince1970) {
    manualWall = wallSecondsSince1970;
    // The monotonic clock restarts at 1000 on each useManual, whatever wall time is given.
    manualMonotonic = 1000.0;
    // Set after the values, so a reader that sees manual mode also sees them.
    manual = true;
}

void Clock::advance(double seconds) {
    // Both clocks move by the same amount, so intervals on either agree.
    manualWall = manualWall + seconds;
    manualMonotonic = manualMonotonic + seconds;
}

void Clock::useSystem() {
    manual = false;
}

bool Clock::isManual() {
    return manual;
}

Date Date::now() {
    return fromUnix(Clock::now());
}

}  // namespace foundation
