#pragma once
// Thumbnails of big pictures kept on disk, so that a picture decoded once shows again without
// decoding its whole file: a 12-megapixel photo costs its decoder tens of milliseconds however
// small the thumbnail, a kept thumbnail a millisecond or two.
//
// Each thumbnail is a JPEG named by a hash of its picture's path, size, time stamp and file
// number and of the size asked for, so a picture that changed on disk (an edit saved in place, a
// copy arriving from the cloud) is never shown from an older thumbnail; it lies in a folder named
// by a hash of its picture's folder, so that the thumbnails of a memo's pictures go with the memo.
// The whole is the user's alone and is kept within a bound, the thumbnails used longest ago going
// first. Nothing here is needed: a missing, unreadable or unwritable thumbnail only means decoding
// the picture again.
// Safe on any thread.

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>

namespace media {

class ThumbnailFiles {
  public:
    static constexpr std::int64_t kMaxBytes = std::int64_t(256) << 20;
    // Pictures in smaller files decode about as fast as their thumbnail would.
    static constexpr std::int64_t kSmallestKeptPicture = std::int64_t(1) << 20;

    // Where one picture's thumbnail at one size is kept. Taken before the picture is decoded, so
    // that a picture changing meanwhile is never filed under the facts of the one decoded.
    struct Slot {
        std::string path;
        bool worthKeeping = false;  // the picture's file is big enough
    };

    static std::string defaultFolder();  // $XDG_CACHE_HOME/tallowmark/thumbnails

    // Keeps thumbnails in `folder`; an empty folder keeps none.
    explicit ThumbnailFiles(std::string folder);

    // Nothing when no thumbnails are kept or the picture's file cannot be read.
    std::optional<Slot> slotFor(const std::string& picture, int side) const;
    // The thumbnail kept in `slot`, or a null image.
    QImage read(const Slot& slot) const;
    // Keeps `thumbnail` in `slot` when it is worth keeping; a thumbnail is never left half written.
    void write(const Slot& slot, const QImage& thumbnail) const;
    // Removes the thumbnails used longest ago until the folder holds at most `maxBytes`.
    void prune(std::int64_t maxBytes = kMaxBytes) const;
    // Removes the thumbnails of every picture in the folder `pictures` (which may be gone).
    void forgetFolder(const std::string& pictures) const;

  private:
    std::string folder_;
};

}  // namespace media
