#pragma once
// A zip archive written on a worker thread while the window stays responsive. The archive is
// written under a hidden temporary name beside the target, flushed, and renamed to the target
// once complete; a cancelled or failed job leaves neither, so the target either holds a whole
// archive or does not exist. Progress and the outcome arrive on the main queue; the main thread
// does no file work for the job.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/ZipArchive.hpp"
#include "platform/foundation/Liveness.hpp"

namespace app {

class ArchiveJob {
  public:
    struct Callbacks {
        // The share of the input read so far, 0 to 1; at most about a hundred times per job.
        std::function<void(double fraction)> progress;
        // Once, on the main queue, after the archive was renamed into place or removed.
        std::function<void(const ZipOutcome& outcome)> finished;
    };

    // Finds the files to pack on the worker (file system checks, ingredients written first).
    using Gather = std::function<std::vector<std::filesystem::path>()>;

    // Starts at once. Main thread only.
    ArchiveJob(std::vector<std::filesystem::path> files, std::filesystem::path target,
               Callbacks callbacks);
    ArchiveJob(Gather gather, std::filesystem::path target, Callbacks callbacks);
    // Cancels and waits for the worker (which stops within one chunk).
    ~ArchiveJob();
    ArchiveJob(const ArchiveJob&) = delete;
    ArchiveJob& operator=(const ArchiveJob&) = delete;

    // Stops the writing; the outcome is "cancelled" and no archive is left, even when the worker
    // had already finished but its outcome was not yet delivered (the archive is then removed).
    void cancel() { cancelled_->store(true); }
    bool isFinished() const { return finished_; }
    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporaryPath() const { return temporary_; }

    // Waits until the worker is done; its outcome is still delivered on the main queue.
    // Tests use it to let the work finish without waiting for time to pass.
    void waitForWorker();

  private:
    struct Shared;
    void deliver(ZipOutcome outcome);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    Callbacks callbacks_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    bool finished_ = false;
    foundation::Liveness liveness_;  // read on the main thread only
};

}  // namespace app
