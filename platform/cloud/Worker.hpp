#pragma once
// One background thread for the file work of the cloud folder, running jobs in the order given.
// Jobs never touch main-thread state: they hand their results back with MainQueue::async.

#include <functional>
#include <memory>
#include <utility>

#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Memory.hpp"

namespace cloud {

class Worker {
  public:
    using Job = std::function<void()>;

    // Safe from any thread.
    static void run(Job job);

    // Runs `work` in the background, then `done` with its result on the main thread.
    template <typename Work, typename Done>
    static void run(Work work, Done done) {
        run([work = std::move(work), done = std::move(done)]() mutable {
            auto result = std::make_shared<decltype(work())>(work());
            foundation::settleFreedMemory();  // not in the main thread's first large free
            foundation::MainQueue::async(
                [result, done = std::move(done)]() mutable { done(std::move(*result)); });
        });
    }

    // Tests and benchmarks: blocks until every job queued so far (and any job those queue) is
    // finished. Their main-thread completions are then waiting in the main queue.
    static void waitUntilIdle();
    static std::size_t pendingJobs();
};

}  // namespace cloud
