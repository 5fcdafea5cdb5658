#pragma once
// The main queue: blocks that run on the main thread on a later turn of the main loop, FIFO.
// In the application it runs on the Qt event loop; tests pump it with runPending() and move time
// with Clock::advance(), never with sleeps.

#include <functional>

namespace foundation {

class MainQueue {
public:
    using Block = std::function<void()>;

    // Safe from any thread.
    static void async(Block block);
    static void asyncAfter(double seconds, Block block);

    // Runs every block that is due now, including those queued while running, until none is left.
    // Returns the number of blocks run. Main thread only.
    static int runPending();
    static bool isMainThread();
};

}  // namespace foundation
