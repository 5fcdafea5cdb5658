#pragma once
// The program's one cache of pictures decoded for bubbles, bounded in memory. Pictures are
// decoded on worker threads and handed back on the main thread; a file that changed on disk
// (same path, new time stamp or size) is decoded afresh. Thumbnails of big pictures are also kept
// on disk (ThumbnailFiles), so that they show again quickly after the program restarts or the
// memory bound let them go. Main thread only.

#include <QCache>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/ThumbnailFiles.hpp"

namespace media {

class ThumbnailCache {
  public:
    static constexpr std::int64_t kMaxBytes = std::int64_t(64) << 20;

    // Keeps thumbnails on disk in ThumbnailFiles::defaultFolder(), pruned once when first used.
    static ThumbnailCache& shared();
    // Keeps thumbnails on disk in `diskFolder`; an empty folder keeps them in memory only.
    explicit ThumbnailCache(std::int64_t maxBytes = kMaxBytes, std::string diskFolder = {});

    // The picture when it is decoded already (and the file unchanged).
    std::optional<QImage> cached(const std::string& path, int maxSide) const;
    // Calls `done` on the main thread, on a later turn, with the picture (a null image when the
    // file cannot be read). Loads of the same picture in flight share one decode.
    void load(const std::string& path, int maxSide, std::function<void(const QImage&)> done);

    std::int64_t bytes() const;  // what the kept pictures take
    std::int64_t maxBytes() const { return maxBytes_; }
    void clear();

  private:
    QString keyOf(const std::string& path, int maxSide) const;
    void finished(const QString& key, const QImage& picture);

    std::int64_t maxBytes_;
    ThumbnailFiles files_;
    QCache<QString, QImage> pictures_;  // cost in KiB
    std::map<QString, std::vector<std::function<void(const QImage&)>>> waiting_;
};

}  // namespace media
