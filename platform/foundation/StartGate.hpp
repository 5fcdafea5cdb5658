#pragma once
// Work that the program's first frame does not need. The program holds the gate while it builds
// its window and opens it once the window's first frame is drawn; what waited then runs in the
// order it came. While the gate is not held (tests, tools, after the first frame) work runs at
// once. Main thread only.

#include <functional>

namespace foundation {

class StartGate {
  public:
    static void hold();
    static void open();
    static void whenOpen(std::function<void()> work);
};

}  // namespace foundation
