/*
 * Keeps decoded thumbnails in a QCache keyed by path, side, file size and time stamp, and shares
 * decodes between callers. load queues callers per key in waiting_, and only the first one starts
 * a worker job. That job tries the thumbnail kept by ThumbnailFiles before decoding. finished()
 * then runs on the main thread to fill the cache and call every waiter.
 */
#include "platform/media/ThumbnailCache.hpp"

#include <QThreadPool>
#include <filesystem>

#include "platform/foundation/MainQueue.hpp"
#include "platform/media/PictureDecoder.hpp"
#include "platform/media/Workers.hpp"

namespace media {
namespace {

// Cost is in KiB and at least 1. A 200 × 150 RGB32 thumbnail is 120,000 bytes, so its cost is 117.
int costOf(const QImage& picture) {
    return int(std::max<qsizetype>(1, picture.sizeInBytes() / 1024));
}

}  // namespace

ThumbnailCache& ThumbnailCache::shared() {
    static ThumbnailCache cache = [] {
        const std::string folder = ThumbnailFiles::defaultFolder();
        // The walk over the whole folder goes to the copy worker, idle at start, so that the
        // first screen's pictures have both decode workers.
        startInBackground(copyWorkers(), [files = ThumbnailFiles(folder)] { files.prune(); });
        return ThumbnailCache(kMaxBytes, folder);
    }();
    return cache;
}

ThumbnailCache::ThumbnailCache(std::int64_t maxBytes, std::string diskFolder)
    : maxBytes_(maxBytes), files_(std::move(diskFolder)) {
    pictures_.setMaxCost(qsizetype(maxBytes / 1024));
}

QString ThumbnailCache::keyOf(const std::string& path, int maxSide) const {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    auto stamp = std::filesystem::last_write_time(path, error).time_since_epoch().count();
    return QString("%1|%2|%3|%4")
        .arg(QString::fromStdString(path))
        .arg(maxSide)
        .arg(error ? -1 : qint64(size))
        .arg(error ? -1 : qint64(stamp));
}

std::optional<QImage> ThumbnailCache::cached(const std::string& path, int maxSide) const {
    if (const QImage* picture = pictures_.object(keyOf(path, maxSide)))
        return *picture;
    return std::nullopt;
}

void ThumbnailCache::load(const std::string& path, int maxSide,
                          std::function<void(const QImage&)> done) {
    const QString key = keyOf(path, maxSide);
    if (const QImage* picture = pictures_.object(key)) {
        // Posted rather than called at once, so done runs on a later turn whether or not the
        // picture was cached.
        foundation::MainQueue::async([done = std::move(done), copy = *picture] { done(copy); });
        return;
    }
    auto& waiting = waiting_[key];
    waiting.push_back(std::move(done));
    if (waiting.size() > 1)
        return;  // a decode of this picture is under way
    startInBackground(decodeWorkers(), [this, key, path, maxSide, files = files_] {
        const auto slot = files.slotFor(path, maxSide);
        QImage kept = slot ? files.read(*slot) : QImage();
        QImage picture = kept.isNull() ? decodePicture(path, maxSide) : kept;
        // The picture goes to the main thread before the disk write, so showing it never waits for
        // the JPEG to be encoded.
        foundation::MainQueue::async([this, key, picture] { finished(key, picture); });
        if (slot && kept.isNull())
            files.write(*slot, picture);
    });
}

void ThumbnailCache::finished(const QString& key, const QImage& picture) {
    // A picture costing more than the whole bound is not offered to QCache, which would drop it
    // anyway; the waiters still receive it.
    if (!picture.isNull() && costOf(picture) <= pictures_.maxCost())
        pictures_.insert(key, new QImage(picture), costOf(picture));
    auto node = waiting_.extract(key);
    // Empty when clear() ran while this decode was under way; those waiters were dropped, though
    // the picture is still cached above.
    if (node.empty())
        return;
    for (auto& done : node.mapped())
        done(picture);
}

std::int64_t ThumbnailCache::bytes() const {
    return std::int64_t(pictures_.totalCost()) * 1024;
}

void ThumbnailCache::clear() {
    pictures_.clear();
    waiting_.clear();
}

}  // namespace media
