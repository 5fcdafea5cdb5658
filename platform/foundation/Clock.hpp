#pragma once
// The wall clock and the monotonic clock that the main queue and timers run on. Tests switch to a
// manual clock and advance it by hand; MainQueue then runs whatever has come due.

namespace foundation {

class Clock {
  public:
    static double now();        // wall time, seconds since 1970
    static double monotonic();  // seconds on a clock that never goes back

    // Tests: both clocks stand still at the given wall time until advanced.
    static void useManual(double wallSecondsSince1970);
    static void advance(double seconds);  // also moves the monotonic clock
    static void useSystem();
    static bool isManual();
};

}  // namespace foundation
