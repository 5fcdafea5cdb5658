#pragma once
// The main queue: blocks that run on the main thread on a later turn of the main loop, FIFO.
// In the application it runs on the Qt event loop; tests pump it with runPending() and move time
// with Clock::advance(), never with sleeps.

#include <cstdint>
#include <functional>

namespace foundation {

class MainQueue {
  public:
    using Block = std::function<void()>;
    using Ticket = std::uint64_t;

    // Safe from any thread.
    static void async(Block block);
    static void asyncAfter(double seconds, Block block);
    // As asyncAfter, with a ticket that cancel() takes to drop the block before it runs.
    static Ticket schedule(double seconds, Block block);
    static void cancel(Ticket ticket);

    // Runs every block that is due now, including those queued while running, until none is left.
    // Returns the number of blocks run. Main thread only.
    static int runPending();
    static bool isMainThread();

    // Seconds until the next queued block is due (0 when one is due now), or a negative value
    // when nothing is queued.
    static double secondsUntilNextDue();
    // Tests: drops every queued block so that one test cannot leak work into the next.
    static void discardAllForTests();
};

}  // namespace foundation
