/*
 * Maps a picture file and a side to a thumbnail path (slotFor), reads and writes JPEG thumbnails
 * there, and keeps the folder within a size bound. A slot's name is a SHA-256 of the resolved
 * path, size, modification time, inode and side. It sits in a subfolder hashed from the picture's
 * folder, so forgetFolder can drop one folder's thumbnails with a single remove_all. Reading a
 * thumbnail resets its modification time, and prune uses that time as the last use when it deletes
 * the oldest first.
 */
#include "platform/media/ThumbnailFiles.hpp"

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/Paths.hpp"

namespace media {
namespace {

namespace fs = std::filesystem;

constexpr int kQuality = 90;

// Marks a thumbnail as just used, for pruning.
void touch(const std::string& path) {
    std::error_code ignored;
    fs::last_write_time(path, fs::file_time_type::clock::now(), ignored);
}

// Makes the folder, readable by the user alone, when it is missing, and `group` inside it.
bool ensureFolders(const fs::path& folder, const fs::path& group) {
    std::error_code error;
    // create_directories returns true only when it made something, so only a newly made folder has
    // its permissions replaced with 0700; a folder that already exists keeps its own.
    if (fs::create_directories(folder, error))
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    if (!error)
        fs::create_directory(group, error);
    return !error;
}

std::string hashOf(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// The same path however it is written: links and "." or ".." resolved as far as it exists.
fs::path resolved(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::weakly_canonical(path, error);
    return error ? fs::absolute(path, error).lexically_normal() : absolute;
}

}  // namespace

std::string ThumbnailFiles::defaultFolder() {
    return (foundation::paths::cacheDirectory() / "thumbnails").string();
}

ThumbnailFiles::ThumbnailFiles(std::string folder) : folder_(std::move(folder)) {}

std::optional<ThumbnailFiles::Slot> ThumbnailFiles::slotFor(const std::string& picture,
                                                            int side) const {
    struct stat facts {};
    if (folder_.empty() || ::stat(picture.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return std::nullopt;
    const fs::path path = resolved(picture);
    // The NUL separators keep the fields apart. Without them, path "a1" with size 23 and path
    // "a12" with size 3 would both give "a123".
    const std::string identity = path.string() + '\0' + std::to_string(facts.st_size) + '\0' +
                                 std::to_string(facts.st_mtim.tv_sec) + '.' +
                                 std::to_string(facts.st_mtim.tv_nsec) + '\0' +
                                 std::to_string(facts.st_ino) + '\0' + std::to_string(side);
    // The group hashes only the resolved parent folder. forgetFolder hashes the same text from
    // resolved(pictures), so both land on the same subfolder.
    const fs::path group = fs::path(folder_) / hashOf(path.parent_path().string());
    return Slot{(group / (hashOf(identity) + ".jpg")).string(),
                facts.st_size >= kSmallestKeptPicture};
}

QImage ThumbnailFiles::read(const Slot& slot) const {
    if (!slot.worthKeeping)
        return {};
    QFile file(QString::fromStdString(slot.path));
    if (!file.open(QIODevice::ReadOnly))
        return {};  // none kept (a reader given the name would go on to try other suffixes)
    QImageReader reader(&file, "jpeg");
    QImage thumbnail = reader.read();
    if (!thumbnail.isNull())
        touch(slot.path);
    return thumbnail;
}

void ThumbnailFiles::write(const Slot& slot, const QImage& thumbnail) const {
    if (!slot.worthKeeping || thumbnail.isNull() || thumbnail.hasAlphaChannel())
        return;  // JPEG keeps no transparency: such pictures are decoded each time
    if (!ensureFolders(folder_, fs::path(slot.path).parent_path()))
        return;
    QSaveFile file(QString::fromStdString(slot.path));
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(kQuality);
    if (!file.open(QIODevice::WriteOnly) || !writer.write(thumbnail) || !file.commit())
        foundation::logError("media: thumbnail not kept", slot.path);
}

void ThumbnailFiles::prune(std::int64_t maxBytes) const {
    struct Kept {
        fs::path path;
        fs::file_time_type used;
        std::int64_t bytes;
    };
    std::vector<Kept> kept;
    std::int64_t total = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder_, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code unreadable;
        Kept one{it->path(), it->last_write_time(unreadable),
                 std::int64_t(it->is_regular_file(unreadable) ? it->file_size(unreadable) : 0)};
        // Directories and other non-regular entries give 0 bytes and are skipped, as are entries
        // whose facts cannot be read.
        if (unreadable || one.bytes == 0)
            continue;
        total += one.bytes;
        kept.push_back(std::move(one));
    }
    // Oldest modification time first; since read touches each file it returns, this is least
    // recently used first.
    std::sort(kept.begin(), kept.end(),
              [](const Kept& a, const Kept& b) { return a.used < b.used; });
    for (const Kept& one : kept) {
        if (total <= maxBytes)
            break;
        if (fs::remove(one.path, error)) {
            total -= one.bytes;
            fs::remove(one.path.parent_path(), error);  // only when that was its folder's last
        }
    }
}

void ThumbnailFiles::forgetFolder(const std::string& pictures) const {
    if (folder_.empty())
        return;
    std::error_code error;
    fs::remove_all(fs::path(folder_) / hashOf(resolved(pictures).string()), error);
}

}  // namespace media
