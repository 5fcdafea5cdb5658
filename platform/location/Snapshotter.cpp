/*
 * Makes a map picture in three stages. `start` checks the options, plans the tiles, creates a
 * shared `Job`, starts the deadline and asks for every tile. `tileArrived` stores each tile's
 * bytes, and the last one hands the job to a pool worker. The worker draws and encodes, then posts
 * the result back to the main thread. `answer` is the only way out: it answers once, cancels the
 * deadline and the remaining fetches, and posts `done`. The fetch callbacks and the worker share
 * the `Job`, while the deadline only watches it.
 */
#include "platform/location/Snapshotter.hpp"

#include <QThreadPool>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/PoolJob.hpp"
#include "platform/location/MapPicture.hpp"
#include "platform/location/MapPlan.hpp"
#include "platform/location/Settings.hpp"
#include "platform/location/TileLoader.hpp"

namespace location {

namespace {

// The fetch callbacks and the drawing worker keep the job alive through shared pointers. The
// worker reads the fields above only after the last tile has arrived, when the main thread no
// longer writes them.
struct Job {
    SnapshotOptions options;
    MapPlan plan;
    std::string attribution;
    std::vector<TileData> tiles;
    // The rest belongs to the main thread.
    std::vector<TileLoader::FetchId> fetches;
    // The number of tiles still without bytes. It reaches zero once, which starts the drawing.
    std::size_t outstanding = 0;
    foundation::MainQueue::Ticket deadline = 0;
    // Set by the first answer. Later tiles, the deadline and a finished drawing all check it and
    // are then dropped.
    bool answered = false;
    std::function<void(Snapshot)> done;
};

// Even a failure found on the main thread, such as bad options in `start`, reaches `done` on a
// later turn. The caller therefore never gets the answer inside `start`.
void deliver(std::function<void(Snapshot)> done, Snapshot snapshot) {
    if (!snapshot.error.empty())
        foundation::logError("making the map picture", snapshot.error);
    foundation::MainQueue::async(
        [done = std::move(done), snapshot = std::move(snapshot)]() mutable {
            done(std::move(snapshot));
        });
}

Snapshot failedSnapshot(std::string why) {
    Snapshot failed;
    failed.error = std::move(why);
    return failed;
}

// The picture's one answer, on the main thread: whatever comes after it (a tile, the deadline, a
// drawing) is dropped, and the tiles still under way are stopped with their connections.
void answer(Job& job, Snapshot snapshot) {
    if (job.answered)
        return;
    job.answered = true;
    // Cancelling fetches that have already ended does nothing, so every recorded id can be passed.
    foundation::MainQueue::cancel(job.deadline);
    for (auto fetch : job.fetches)
        cancelTileFetch(fetch);
    // Clearing `done` releases the caller's callback and its captures as soon as the answer is
    // sent.
    deliver(std::exchange(job.done, nullptr), std::move(snapshot));
}

// Runs on a pool worker. The pin is the centre coordinate mapped into picture pixels by the same
// plan that placed the tiles.
Snapshot draw(Job& job) {
    std::string error;
    auto picture = drawMapPicture(job.plan, job.tiles, job.options.centre, job.options.pixelRatio,
                                  job.attribution, &error);
    if (!picture)
        return failedSnapshot(error);
    auto jpeg = encodeJpeg(*picture);
    if (!jpeg)
        return failedSnapshot("the map picture could not be encoded as JPEG");
    Snapshot snapshot;
    snapshot.image = std::move(*picture);
    snapshot.jpeg = std::move(*jpeg);
    snapshot.pinX = job.plan.pictureX(job.options.centre);
    snapshot.pinY = job.plan.pictureY(job.options.centre);
    return snapshot;
}

// Decoding, drawing and encoding stay off the main thread; the worker gives its hold on the job
// back with the picture, so that the job always ends on the main thread.
void drawOffTheMainThread(std::shared_ptr<Job> job) {
    // The worker holds the job while drawing and moves it into the posted task. The job's last
    // owner may then be released on the main thread.
    foundation::startInPool(*QThreadPool::globalInstance(), [job = std::move(job)]() mutable {
        Snapshot snapshot = draw(*job);
        foundation::MainQueue::async(
            [job = std::move(job), snapshot = std::move(snapshot)]() mutable {
                // If the deadline answered first, `answer` drops this picture.
                answer(*job, std::move(snapshot));
            });
    });
}

void tileArrived(const std::shared_ptr<Job>& job, std::size_t index, const QByteArray& bytes,
                 const std::string& error) {
    // After the answer, a tile that still arrives is ignored.
    if (job->answered)
        return;
    // One failed tile fails the whole picture, so no picture is ever drawn with a hole. The
    // message names the tile as zoom/x/y, followed by the fetch's reason.
    if (!error.empty()) {
        const auto& key = job->tiles[index].key;
        answer(*job,
               failedSnapshot("tile " + std::to_string(key.zoom) + "/" + std::to_string(key.x) +
                              "/" + std::to_string(key.y) + " could not be fetched: " + error));
        return;
    }
    job->tiles[index].bytes = bytes;
    // The last tile to arrive, in any order, starts the drawing.
    if (--job->outstanding == 0)
        drawOffTheMainThread(job);
}

void startPictureDeadline(const std::shared_ptr<Job>& job) {
    job->deadline = foundation::MainQueue::schedule(
        Snapshotter::kPictureDeadline, [living = std::weak_ptr(job)] {
            if (auto job = living.lock())
                answer(*job, failedSnapshot("the map's tiles did not all arrive within " +
                                            std::to_string(int(Snapshotter::kPictureDeadline)) +
                                            " seconds"));
        });
}

bool validOptions(const SnapshotOptions& options) {
    // The `isfinite` check rejects NaN and infinities. Each value must also lie in its range: span
    // in (0, 180], side in (0, 4096], ratio in (0, 8]. For example, a span of 0 fails.
    auto positive = [](double value) { return std::isfinite(value) && value > 0; };
    return isValid(options.centre) && positive(options.spanDegrees) && options.spanDegrees <= 180 &&
           positive(options.sidePoints) && options.sidePoints <= 4096 &&
           positive(options.pixelRatio) && options.pixelRatio <= 8;
}

}  // namespace

void Snapshotter::start(const SnapshotOptions& options, std::function<void(Snapshot)> done) {
    if (!validOptions(options)) {
        deliver(std::move(done),
                failedSnapshot("the picture's centre, span, size or scale is out of range"));
        return;
    }
    auto job = std::make_shared<Job>();
    job->options = options;
    job->plan =
        planMap(options.centre, options.spanDegrees, options.sidePoints, options.pixelRatio);
    job->attribution = settings::tileAttribution();
    job->done = std::move(done);
    for (const auto& key : job->plan.tiles)
        job->tiles.push_back({key, {}, {}});
    job->outstanding = job->tiles.size();
    // The deadline starts before any fetch, so it also bounds a drawing with no tiles.
    startPictureDeadline(job);
    if (job->outstanding == 0) {
        drawOffTheMainThread(job);
        return;
    }
    // Issuing fetches stops once the job has been answered. Each callback holds the job and its
    // own index.
    for (std::size_t i = 0; i < job->tiles.size() && !job->answered; ++i) {
        job->fetches.push_back(fetchTile(
            job->tiles[i].key, [job, i](const QByteArray& bytes, const std::string& error) {
                tileArrived(job, i, bytes, error);
            }));
    }
}

}  // namespace location
