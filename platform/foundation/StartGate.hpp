#pragma once
// Work that the program's first frame does not need. The program holds the gate while it builds
// its window, and the window's first frame opens it (ui::watchFirstFrame); what waited then runs
// in the order it came. A window the desktop never draws (started minimised, on a display that
// shows nothing) must not hold a due reminder or a pending save back for long: once the window is
// built, the gate opens by itself after kLongestHoldSeconds at the latest (openAtTheLatestIn).
// While the gate is not held (tests, tools, a start without a window, after the first frame)
// work runs at once. Main thread only.

#include <functional>

namespace foundation {

class StartGate {
  public:
    static constexpr double kLongestHoldSeconds = 5.0;

    static void hold();
    static void open();
    // Opens the gate after `seconds` on the main queue's clock unless it opened before.
    static void openAtTheLatestIn(double seconds);
    static bool isHeld();
    static void whenOpen(std::function<void()> work);
};

}  // namespace foundation
