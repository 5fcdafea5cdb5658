#include "platform/location/Snapshotter.hpp"

#include <QThreadPool>
#include <cmath>
#include <memory>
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

struct Job {
    SnapshotOptions options;
    MapPlan plan;
    std::string attribution;
    std::vector<TileData> tiles;
    std::size_t outstanding = 0;
    std::string firstError;
    std::function<void(Snapshot)> done;
};

void deliver(std::function<void(Snapshot)> done, Snapshot snapshot) {
    if (!snapshot.error.empty())
        foundation::logError("making the map picture", snapshot.error);
    foundation::MainQueue::async(
        [done = std::move(done), snapshot = std::move(snapshot)]() mutable {
            done(std::move(snapshot));
        });
}

Snapshot draw(Job& job) {
    Snapshot snapshot;
    std::string error;
    auto picture = drawMapPicture(job.plan, job.tiles, job.options.centre, job.options.pixelRatio,
                                  job.attribution, &error);
    if (!picture) {
        snapshot.error = error;
        return snapshot;
    }
    auto jpeg = encodeJpeg(*picture);
    if (!jpeg) {
        snapshot.error = "the map picture could not be encoded as JPEG";
        return snapshot;
    }
    snapshot.image = std::move(*picture);
    snapshot.jpeg = std::move(*jpeg);
    snapshot.pinX = job.plan.pictureX(job.options.centre);
    snapshot.pinY = job.plan.pictureY(job.options.centre);
    return snapshot;
}

// Decoding, drawing and encoding stay off the main thread.
void drawOffTheMainThread(const std::shared_ptr<Job>& job) {
    foundation::startInPool(*QThreadPool::globalInstance(),
                            [job] { deliver(std::move(job->done), draw(*job)); });
}

void tileArrived(const std::shared_ptr<Job>& job, std::size_t index, const QByteArray& bytes,
                 const std::string& error) {
    if (!error.empty() && job->firstError.empty()) {
        const auto& key = job->tiles[index].key;
        job->firstError = "tile " + std::to_string(key.zoom) + "/" + std::to_string(key.x) + "/" +
                          std::to_string(key.y) + " could not be fetched: " + error;
    }
    job->tiles[index].bytes = bytes;
    if (--job->outstanding != 0)
        return;
    if (!job->firstError.empty()) {
        Snapshot failed;
        failed.error = job->firstError;
        deliver(std::move(job->done), std::move(failed));
        return;
    }
    drawOffTheMainThread(job);
}

bool validOptions(const SnapshotOptions& options) {
    auto positive = [](double value) { return std::isfinite(value) && value > 0; };
    return isValid(options.centre) && positive(options.spanDegrees) && options.spanDegrees <= 180 &&
           positive(options.sidePoints) && options.sidePoints <= 4096 &&
           positive(options.pixelRatio) && options.pixelRatio <= 8;
}

}  // namespace

void Snapshotter::start(const SnapshotOptions& options, std::function<void(Snapshot)> done) {
    if (!validOptions(options)) {
        Snapshot failed;
        failed.error = "the picture's centre, span, size or scale is out of range";
        deliver(std::move(done), std::move(failed));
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
    if (job->outstanding == 0) {
        drawOffTheMainThread(job);
        return;
    }
    for (std::size_t i = 0; i < job->tiles.size(); ++i) {
        TileLoader::shared().fetch(job->tiles[i].key,
                                   [job, i](const QByteArray& bytes, const std::string& error) {
                                       tileArrived(job, i, bytes, error);
                                   });
    }
}

}  // namespace location
