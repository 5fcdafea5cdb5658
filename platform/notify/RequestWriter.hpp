#pragma once
// The reminders' store's own thread: it runs the changes handed to it one after the other, in
// order, and keeps the delivery changes that could not be written (a full disk) to try them again
// every few seconds, before every later change and once more as it stops: a delivered reminder
// must not come again at the next start because the disk was full when it was delivered.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace notify {

class RequestWriter {
  public:
    using Job = std::function<void()>;
    using Change = std::function<std::string()>;  // "" when written

    static constexpr auto kRetryInterval = std::chrono::seconds(5);

    RequestWriter() = default;
    ~RequestWriter() { stop(); }
    RequestWriter(const RequestWriter&) = delete;
    RequestWriter& operator=(const RequestWriter&) = delete;

    // Runs `job` on the thread after every job handed over before it.
    void submit(Job job);
    // On the thread: `change` is written now, or kept to be tried again.
    void writeDeliveryChange(Change change, const std::string& what);
    // Waits until every job handed over so far has run.
    void flush();
    // Runs what is queued, tries the unsaved changes once more and ends the thread; no job may
    // be handed over after it.
    void stop();

  private:
    void run();
    void retryUnsaved(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::vector<Change> unsaved_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace notify
