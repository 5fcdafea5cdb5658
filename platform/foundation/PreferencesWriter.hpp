#pragma once
// The preferences store's writer: a thread of its own, started with the first work handed to it,
// that stores that work key by key in the order the keys were first handed over. A write that may
// succeed later (the disk may free up) is kept, in front of what came for its key meanwhile, and
// tried again after a pause, or at once when new work or a flush asks; one that never can is
// dropped. Both are told to the handlers, as is the recovery once the retried writes succeed.
// Actions waiting for a key's changes to be durable run on the writer thread after the write that
// stored the last of them; a flush returns only after those that became due have run. The writer
// also does the store's upkeep when asked, before the work waiting: the start of the write-ahead
// log once the store is found sound, and the move of a store of the earlier layout into its
// compact table.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/PendingWrites.hpp"
#include "platform/foundation/PreferencesDurableActions.hpp"

namespace foundation {

// What became of one write: stored, worth trying again (the disk may free up), or impossible.
enum class WriteOutcome { Stored, Retry, Drop };

class PreferencesWriter {
  public:
    using ProblemHandler = std::function<void(const std::string& key, const std::string& problem)>;
    // Stores one key's work in one durable transaction. It calls `committed` once the work is
    // stored, while reads are held off, so that no read sees a change both stored and pending.
    using StoreWork =
        std::function<WriteOutcome(const std::string& key, PendingWork& work, std::string& why,
                                   const std::function<void()>& committed)>;

    PreferencesWriter(StoreWork store, std::function<void()> moveLayout,
                      std::function<void()> startLog);
    ~PreferencesWriter();  // stop()
    PreferencesWriter(const PreferencesWriter&) = delete;
    PreferencesWriter& operator=(const PreferencesWriter&) = delete;

    void handOver(const std::string& key, PendingWork work);
    // Everything handed over for the key and not yet stored, oldest first.
    PendingWork pending(const std::string& key) const;
    // A direct set or removal of the key replaces work still waiting, and waits for work of the
    // key being written.
    void supersede(const std::string& key);
    // True once everything handed over is durable; false when a write failed meanwhile, a change
    // was dropped since the last flush, or `within` passed.
    bool flush(std::optional<std::chrono::milliseconds> within = std::nullopt);
    void whenDurable(const std::string& key, std::function<void()> action);
    std::size_t unsavedChanges() const;
    void setProblemHandler(ProblemHandler handler);
    void setDroppedHandler(ProblemHandler handler);
    // Asks the writer to move the store's rows into their compact table.
    void moveLayoutSoon();
    // Asks the writer to start the store's write-ahead log.
    void startLogSoon();
    // Ends the thread once it stored what it can; a store being closed keeps its earlier layout.
    void stop();

  private:
    void startIfNeeded();
    void writeQueued();
    bool upkeepDue() const { return layoutMoveDue_ || logStartDue_; }
    void runUpkeep(std::unique_lock<std::mutex>& lock, bool& due,
                   const std::function<void()>& upkeep);
    void finishWriting();
    void keepForRetry(const std::string& key, PendingWork failed);
    void report(std::unique_lock<std::mutex>& lock, const ProblemHandler& told,
                const std::string& key, const std::string& why);
    void runDurableActions(std::unique_lock<std::mutex>& lock);

    StoreWork store_;
    std::function<void()> moveLayout_;
    std::function<void()> startLog_;
    // Work by key, the order keys were queued, and the key the writer is storing now. All under
    // mutex_.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, PendingWork> queued_;
    std::deque<std::string> queueOrder_;
    std::string writingKey_;
    PendingWork writing_;
    std::uint64_t writingUpTo_ = 0;  // of writingKey_, what writing_ holds
    bool isWriting_ = false;
    bool stopping_ = false;
    bool retryNow_ = false;
    std::string failingKey_;  // the key whose write failed last, while writes fail
    std::uint64_t failedWrites_ = 0;
    bool reportingRecovery_ = false;
    ProblemHandler problemHandler_;
    ProblemHandler droppedHandler_;
    std::uint64_t droppedWrites_ = 0;
    std::uint64_t droppedToldByFlush_ = 0;
    PreferencesDurableActions durable_;
    bool runningDurableActions_ = false;
    bool layoutMoveDue_ = false;
    bool logStartDue_ = false;
    bool inUpkeep_ = false;
    std::thread thread_;
};

}  // namespace foundation
