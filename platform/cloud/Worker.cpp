/*
 * One detached thread, started by the first run call, drains a shared first-in, first-out queue of
 * jobs. run, waitUntilIdle and pendingJobs all work on the same State under its mutex. A job
 * counts as pending from the moment it is queued until it returns.
 */
#include "platform/cloud/Worker.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/foundation/Log.hpp"

namespace cloud {

namespace {

// `running` counts jobs taken off the queue but not yet finished, so pendingJobs and waitUntilIdle
// still see a job while it executes.
struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Worker::Job> jobs;
    std::size_t running = 0;
    bool started = false;
};

// Never destroyed: the thread may still be finishing a job while the process exits.
State& state() {
    static State* shared = new State;
    return *shared;
}

void loop() {
    auto& s = state();
    std::unique_lock lock(s.mutex);
    while (true) {
        // The predicate covers spurious wakeups. The loop never exits.
        s.wake.wait(lock, [&] { return !s.jobs.empty(); });
        auto job = std::move(s.jobs.front());
        s.jobs.pop_front();
        ++s.running;
        // The lock is released during the job, so run (even from inside the job) can queue more
        // work.
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            foundation::logError("cloud background job failed", e.what());
        } catch (...) {
            foundation::logError("cloud background job failed", "unknown exception");
        }
        lock.lock();
        --s.running;
        // A job that queued another keeps waiters blocked until that one finishes too.
        if (s.jobs.empty() && s.running == 0)
            s.idle.notify_all();
    }
}

}  // namespace

void Worker::run(Job job) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.started) {
        // Started under the mutex, so two concurrent first calls start only one thread.
        std::thread(loop).detach();
        s.started = true;
    }
    s.jobs.push_back(std::move(job));
    s.wake.notify_one();
}

void Worker::waitUntilIdle() {
    auto& s = state();
    std::unique_lock lock(s.mutex);
    s.idle.wait(lock, [&] { return s.jobs.empty() && s.running == 0; });
}

std::size_t Worker::pendingJobs() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.jobs.size() + s.running;
}

}  // namespace cloud
