/*
 * Writes a zip archive on a worker thread and reports back on the main queue. The constructor
 * starts the thread at once. The worker gathers the file list, writes the archive to a hidden
 * temporary beside the target, then renames it into place or removes it. It then posts the outcome
 * to `deliver`. Every closure posted to the main queue captures `this`, so it first checks the
 * liveness token. The cancel flag and the last reported percent live in shared pointers that the
 * worker holds copies of.
 */
#include "platform/app/ArchiveJob.hpp"

#include <cmath>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/Uuid.hpp"

namespace app {
namespace fs = std::filesystem;

// Starts at -1 so that the first report, even 0%, differs from it and is posted.
struct ArchiveJob::Shared {
    std::atomic<int> lastPercent{-1};
};

namespace {

void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// A failed rename turns a written outcome into a failure and removes the temporary. On success the
// target's folder is synced after the rename.
void moveIntoPlace(const fs::path& temporary, const fs::path& target, ZipOutcome& outcome) {
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        outcome.status = ZipOutcome::Status::failed;
        outcome.error = "cannot name the archive " + target.string() + ": " + error.message();
        foundation::logError("writing a zip archive", outcome.error);
        removeQuietly(temporary);
        return;
    }
    foundation::paths::syncFolder(target.parent_path());
}

}  // namespace

// Wraps the fixed list in a Gather that returns a copy of it, so both constructors share one
// worker path.
ArchiveJob::ArchiveJob(std::vector<fs::path> files, fs::path target, Callbacks callbacks)
    : ArchiveJob([files = std::move(files)] { return files; }, std::move(target),
                 std::move(callbacks)) {}

ArchiveJob::ArchiveJob(Gather gather, fs::path target, Callbacks callbacks)
    : target_(std::move(target)),
      temporary_(target_.parent_path() /
                 ("." + target_.filename().string() + "." +
                  foundation::Uuid::make().uuidString().substr(0, 8) + ".part")),
      callbacks_(std::move(callbacks)),
      cancelled_(std::make_shared<std::atomic<bool>>(false)),
      shared_(std::make_shared<Shared>()) {
    auto token = liveness_.token();
    // The worker takes its own copies of the paths and shared state. It uses `this` only inside
    // closures posted to the main queue.
    worker_ = std::thread([this, gather = std::move(gather), target = target_,
                           temporary = temporary_, cancelled = cancelled_, shared = shared_,
                           token] {
        auto progress = [&](std::uint64_t done, std::uint64_t total) {
            if (cancelled->load())
                return false;
            // An empty input counts as done. For example, 512 of 2048 bytes gives floor(25.0) =
            // 25; the percent is never rounded up early.
            int percent = total == 0 ? 100 : int(std::floor(100.0 * double(done) / double(total)));
            // The exchange posts only when the percent changes, so repeated calls within one
            // percent post nothing.
            if (shared->lastPercent.exchange(percent) != percent) {
                foundation::MainQueue::async([this, token, percent] {
                    // Progress that arrives after the outcome was delivered is dropped.
                    if (!token.expired() && !finished_ && callbacks_.progress)
                        callbacks_.progress(percent / 100.0);
                });
            }
            return true;
        };
        ZipOutcome outcome;
        std::vector<fs::path> files = gather();
        // A cancel during gathering skips the writing altogether.
        if (cancelled->load())
            outcome.status = ZipOutcome::Status::cancelled;
        else
            outcome = writeZipArchive(files, temporary, progress);
        if (outcome.status == ZipOutcome::Status::written)
            moveIntoPlace(temporary, target, outcome);
        else
            removeQuietly(temporary);
        foundation::MainQueue::async([this, token, outcome = std::move(outcome)]() mutable {
            if (!token.expired())
                deliver(std::move(outcome));
        });
    });
}

ArchiveJob::~ArchiveJob() {
    cancel();
    waitForWorker();
    // The target is removed as well, because the worker may have renamed it into place before the
    // outcome was delivered.
    if (!finished_) {  // never offered: nothing of it stays
        removeQuietly(temporary_);
        removeQuietly(target_);
    }
}

void ArchiveJob::waitForWorker() {
    if (worker_.joinable())
        worker_.join();
}

void ArchiveJob::deliver(ZipOutcome outcome) {
    // A cancel that came after the worker finished still ends as "cancelled", and the renamed
    // archive is deleted.
    if (cancelled_->load() && outcome.status == ZipOutcome::Status::written) {
        outcome.status = ZipOutcome::Status::cancelled;
        removeQuietly(target_);
    }
    waitForWorker();  // it has posted its outcome and is ending
    // This is set before the callback runs, so progress closures still queued behind it do
    // nothing.
    finished_ = true;
    if (callbacks_.finished)
        callbacks_.finished(outcome);
}

}  // namespace app
