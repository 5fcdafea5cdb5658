/*
 * Runs the queue behind the preferences writer. Callers hand work over by key under `mutex_`. One
 * thread, started on first need, takes the oldest key, releases the mutex while `store_` writes
 * it, then relocks to act on the outcome. Stored work runs its due durable actions and may report
 * recovery; dropped work is logged, counted and reported; retried work goes back in front of its
 * key. `changed_` is the single condition variable for every waiter (flush, supersede, the
 * thread), so each state change notifies all of them. Handlers, upkeep and durable actions always
 * run with the mutex released.
 */
#include "platform/foundation/PreferencesWriter.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/foundation/Log.hpp"

namespace foundation {

namespace {
constexpr auto kRetryInterval = std::chrono::seconds(5);
}  // namespace

PreferencesWriter::PreferencesWriter(StoreWork store, std::function<void()> moveLayout,
                                     std::function<void()> startLog)
    : store_(std::move(store)),
      moveLayout_(std::move(moveLayout)),
      startLog_(std::move(startLog)) {}

PreferencesWriter::~PreferencesWriter() {
    stop();
}

// Called with mutex_ held.
void PreferencesWriter::startIfNeeded() {
    // The thread is made on the first call that needs it; later calls find it joinable.
    if (!thread_.joinable())
        thread_ = std::thread([this] { writeQueued(); });
}

void PreferencesWriter::handOver(const std::string& key, PendingWork work) {
    std::lock_guard lock(mutex_);
    startIfNeeded();
    // A key enters `queueOrder_` only when it is new, so it keeps its first place. Handing over A,
    // B, A gives the order A, B, with A's work holding both of its hand-overs.
    auto [slot, added] = queued_.try_emplace(key);
    slot->second.append(std::move(work));
    if (added)
        queueOrder_.push_back(key);
    durable_.handedOver(key);
    // Also cuts short the pause after a failed write.
    retryNow_ = true;
    changed_.notify_all();
}

// Called with the store's database lock held: the writer stores and clears its work under it, so
// the stored value and this work never both hold the same change.
PendingWork PreferencesWriter::pending(const std::string& key) const {
    std::lock_guard lock(mutex_);
    PendingWork work;
    // Work being written is older than anything queued, so it comes first.
    if (isWriting_ && writingKey_ == key)
        work = writing_;
    auto found = queued_.find(key);
    if (found != queued_.end())
        work.append(found->second);
    return work;
}

void PreferencesWriter::supersede(const std::string& key) {
    std::unique_lock lock(mutex_);
    // The key is taken out of the order only if it was actually queued.
    if (queued_.erase(key))
        std::erase(queueOrder_, key);
    // The thread notifies both after `finishWriting` and after a failure, so this wakes once the
    // key is no longer being written.
    changed_.wait(lock, [&] { return !isWriting_ || writingKey_ != key; });
    durable_.neverStored(key, durable_.handedOverSoFar(key));
}

bool PreferencesWriter::flush(std::optional<std::chrono::milliseconds> within) {
    std::unique_lock lock(mutex_);
    // Remembering the failure count lets the wait end on a failure that happens during this flush.
    std::uint64_t failuresBefore = failedWrites_;
    retryNow_ = true;
    changed_.notify_all();
    // Settled means nothing queued, written, reported, run or due. A new failure or the absence of
    // a thread also ends the wait, since nothing would change otherwise.
    auto settled = [&] {
        return (queueOrder_.empty() && !isWriting_ && !reportingRecovery_ &&
                !runningDurableActions_ && !upkeepDue() && !inUpkeep_) ||
               failedWrites_ != failuresBefore || !thread_.joinable();
    };
    if (within)
        changed_.wait_for(lock, *within, settled);
    else
        changed_.wait(lock, settled);
    // Drops count only once per flush. With three drops and two already told, this returns false
    // and records three, so the next flush can return true.
    bool stored = queueOrder_.empty() && !isWriting_ && droppedWrites_ == droppedToldByFlush_;
    droppedToldByFlush_ = droppedWrites_;
    return stored;
}

void PreferencesWriter::writeQueued() {
    std::unique_lock lock(mutex_);
    bool lastFailed = false;
    for (;;) {
        auto ready = [&] { return stopping_ || retryNow_ || upkeepDue(); };
        if (lastFailed) {
            // The disk is given time to free up, unless new work or a flush asks sooner.
            changed_.wait_for(lock, kRetryInterval, ready);
        } else {
            changed_.wait(lock, [&] { return stopping_ || !queueOrder_.empty() || upkeepDue(); });
        }
        // Cleared so that a later failure pauses again.
        retryNow_ = false;
        // Upkeep comes before queued work, and the log start comes before the layout move.
        if (upkeepDue()) {
            // A store being closed keeps its earlier table for the next start to move.
            if (stopping_)
                layoutMoveDue_ = logStartDue_ = false;
            else if (logStartDue_)
                runUpkeep(lock, logStartDue_, startLog_);
            else
                runUpkeep(lock, layoutMoveDue_, moveLayout_);
            continue;
        }
        if (queueOrder_.empty()) {
            if (stopping_)
                return;
            continue;
        }
        // The key's work moves into `writing_`, where `pending` still finds it while the write
        // runs.
        writingKey_ = std::move(queueOrder_.front());
        queueOrder_.pop_front();
        auto found = queued_.find(writingKey_);
        writing_ = std::move(found->second);
        queued_.erase(found);
        // Taken now so that work handed over during the write is not counted as stored by it.
        writingUpTo_ = durable_.handedOverSoFar(writingKey_);
        isWriting_ = true;
        lock.unlock();
        std::string why;
        // `finishWriting` runs inside `store_` while the store's database lock is held, clearing
        // `writing_` in the same span as the commit. It takes `mutex_` itself, which is why the
        // lock is released above.
        WriteOutcome outcome = store_(writingKey_, writing_, why, [this] { finishWriting(); });
        lock.lock();
        lastFailed = outcome == WriteOutcome::Retry;
        if (outcome == WriteOutcome::Stored) {
            runDurableActions(lock);
            // Recovery is reported only when `finishWriting` found earlier failures and nothing
            // left queued.
            if (reportingRecovery_) {
                report(lock, problemHandler_, std::exchange(failingKey_, {}), "");
                reportingRecovery_ = false;
                changed_.notify_all();
            }
            continue;
        }
        // On failure `finishWriting` never ran, so the writing state is cleared here instead.
        std::string key = std::exchange(writingKey_, {});
        PendingWork failed = std::exchange(writing_, {});
        isWriting_ = false;
        if (outcome == WriteOutcome::Drop) {
            logError("Could not store preference \"" + key + "\"", why);
            durable_.neverStored(key, writingUpTo_);
            ++droppedWrites_;
            report(lock, droppedHandler_, key, why);
            changed_.notify_all();
            continue;
        }
        logError("Could not store preference \"" + key + "\"; trying again", why);
        keepForRetry(key, std::move(failed));
        failingKey_ = key;
        report(lock, problemHandler_, key, why);  // told before a flush returns with the failure
        // The raised count ends any flush that started before this failure.
        ++failedWrites_;
        changed_.notify_all();
        // When stopping, the failed work stays queued and is not retried.
        if (stopping_) {
            logError("Closing the preferences store with values not stored");
            return;
        }
    }
}

// With `lock` held on entry and exit. Reads go on meanwhile; writes wait for the upkeep as for any
// write before them.
void PreferencesWriter::runUpkeep(std::unique_lock<std::mutex>& lock, bool& due,
                                  const std::function<void()>& upkeep) {
    // Clearing the flag before the upkeep runs means a request arriving during it sets the flag
    // again and is run once more.
    due = false;
    inUpkeep_ = true;
    lock.unlock();
    upkeep();
    lock.lock();
    inUpkeep_ = false;
    changed_.notify_all();
}

// The failed work goes back in front of whatever was handed over for its key meanwhile.
void PreferencesWriter::keepForRetry(const std::string& key, PendingWork failed) {
    // If A failed with changes 1 and 2 and then received change 3, A's queued work becomes 1, 2,
    // 3. A leaves its old place in the order and goes to the front.
    auto [slot, added] = queued_.try_emplace(key);
    failed.append(std::move(slot->second));
    slot->second = std::move(failed);
    if (!added)
        std::erase(queueOrder_, key);
    queueOrder_.push_front(key);
}

void PreferencesWriter::report(std::unique_lock<std::mutex>& lock, const ProblemHandler& told,
                               const std::string& key, const std::string& why) {
    // The copy is taken under the lock, so a handler replaced during the call does not affect this
    // report.
    ProblemHandler handler = told;
    if (!handler)
        return;
    lock.unlock();
    handler(key, why);
    lock.lock();
}

// Called by the store, with its database lock held, once the work is stored.
void PreferencesWriter::finishWriting() {
    std::lock_guard lock(mutex_);
    // The recovery is told before a flush waiting for this write returns.
    reportingRecovery_ = !failingKey_.empty() && queueOrder_.empty();
    durable_.stored(writingKey_, writingUpTo_);
    // Keeps a flush waiting until the thread has run the actions this write made due.
    runningDurableActions_ = durable_.hasDue(writingKey_);
    isWriting_ = false;
    writing_ = {};
    writingKey_.clear();
    changed_.notify_all();
}

// Runs, outside the lock, the actions whose changes the last write made durable.
void PreferencesWriter::runDurableActions(std::unique_lock<std::mutex>& lock) {
    if (!runningDurableActions_)
        return;
    // The actions are taken under the lock but run outside it, so they may call back into the
    // writer.
    std::vector<std::function<void()>> due = durable_.takeDue();
    lock.unlock();
    for (auto& action : due)
        action();
    lock.lock();
    runningDurableActions_ = false;
    changed_.notify_all();
}

void PreferencesWriter::whenDurable(const std::string& key, std::function<void()> action) {
    std::unique_lock lock(mutex_);
    // `keepUntilDurable` may hand back an action to run at once; it runs here with `mutex_`
    // released.
    std::function<void()> now = durable_.keepUntilDurable(key, std::move(action));
    lock.unlock();
    if (now)
        now();
}

std::size_t PreferencesWriter::unsavedChanges() const {
    std::lock_guard lock(mutex_);
    // Counts the work being written as well as all queued work.
    std::size_t count = isWriting_ ? writing_.changeCount() : 0;
    for (const auto& [key, work] : queued_)
        count += work.changeCount();
    return count;
}

void PreferencesWriter::setProblemHandler(ProblemHandler handler) {
    std::lock_guard lock(mutex_);
    problemHandler_ = std::move(handler);
}

void PreferencesWriter::setDroppedHandler(ProblemHandler handler) {
    std::lock_guard lock(mutex_);
    droppedHandler_ = std::move(handler);
}

void PreferencesWriter::moveLayoutSoon() {
    std::lock_guard lock(mutex_);
    startIfNeeded();
    layoutMoveDue_ = true;
    changed_.notify_all();
}

void PreferencesWriter::startLogSoon() {
    std::lock_guard lock(mutex_);
    startIfNeeded();
    logStartDue_ = true;
    changed_.notify_all();
}

void PreferencesWriter::stop() {
    {
        std::lock_guard lock(mutex_);
        // The thread keeps storing until the queue is empty, or until a write fails, and then
        // returns, so the join waits for that.
        stopping_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
}

}  // namespace foundation
