/*
 * Runs the store's writes on one thread that starts on demand. submit queues jobs, and run takes
 * them one at a time with the mutex released. flush waits on the same condition variable until the
 * queue is empty and no job is running. Delivery changes that fail inside a job are kept in
 * unsaved_ and tried again: before each later job, every kRetryInterval while idle, and once more
 * when stop lets the loop end.
 */
#include "platform/notify/RequestWriter.hpp"

#include <iterator>
#include <utility>

#include "platform/foundation/Log.hpp"

namespace notify {

void RequestWriter::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void RequestWriter::submit(Job job) {
    std::lock_guard lock(mutex_);
    // The thread starts with the first job, so a writer that is never given a job never starts
    // one.
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    jobs_.push_back(std::move(job));
    changed_.notify_all();
}

void RequestWriter::writeDeliveryChange(Change change, const std::string& what) {
    std::string error = change();
    if (error.empty())
        return;
    foundation::logError("Could not store " + what + "; trying again", error);
    std::lock_guard lock(mutex_);
    unsaved_.push_back(std::move(change));
}

void RequestWriter::flush() {
    std::unique_lock lock(mutex_);
    // busy_ covers the job already taken off the queue, so an empty queue alone does not mean
    // every job has run.
    changed_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

void RequestWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        auto ready = [&] { return stopping_ || !jobs_.empty(); };
        // With nothing to retry, the thread sleeps until it is woken; otherwise it wakes after
        // kRetryInterval even without a job and tries the kept changes again.
        if (unsaved_.empty())
            changed_.wait(lock, ready);
        else
            changed_.wait_for(lock, kRetryInterval, ready);
        busy_ = true;
        retryUnsaved(lock);
        if (jobs_.empty()) {
            busy_ = false;
            changed_.notify_all();
            if (stopping_)
                return;
            continue;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

// Called with the mutex held; those that fail again stay, in order, before any kept meanwhile.
void RequestWriter::retryUnsaved(std::unique_lock<std::mutex>& lock) {
    if (unsaved_.empty())
        return;
    std::vector<Change> retrying = std::exchange(unsaved_, {});
    lock.unlock();
    std::vector<Change> failing;
    for (Change& change : retrying) {
        if (!change().empty())
            failing.push_back(std::move(change));
    }
    lock.lock();
    if (!failing.empty())
        failing.insert(failing.end(), std::make_move_iterator(unsaved_.begin()),
                       std::make_move_iterator(unsaved_.end()));
    if (!failing.empty())
        unsaved_ = std::move(failing);
    if (!retrying.empty() && unsaved_.empty())
        foundation::logError("The delivery changes of the notification store are written now");
}

}  // namespace notify
