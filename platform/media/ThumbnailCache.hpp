#pragma once
// The program's one cache of pictures decoded for bubbles, bounded in memory. Pictures are
// decoded on worker threads and handed back on the main thread; a file that changed on disk
// (same path, new time stamp or size) is decoded afresh. Main thread only.

#include <QCache>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace media {

class ThumbnailCache {
  public:
    static constexpr std::int64_t kMaxBytes = std::int64_t(64) << 20;

    static ThumbnailCache& shared();
    explicit ThumbnailCache(std::int64_t maxBytes = kMaxBytes);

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
    QCache<QString, QImage> pictures_;  // cost in KiB
    std::map<QString, std::vector<std::function<void(const QImage&)>>> waiting_;
};

}  // namespace media
