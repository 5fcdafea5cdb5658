#include "Tallowmark/app/MemoFolder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <mutex>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/media/ThumbnailFiles.hpp"

namespace tallowmark {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class Handle {
  public:
    explicit Handle(int fd) : fd_(fd) {}
    ~Handle() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

std::string why() {
    return std::strerror(errno);
}

bool removeEntry(int parent, const char* name);

// Empties the folder open at `folder` (taking over the handle), removing what it holds without
// following links.
bool emptyFolder(Handle& folder) {
    DIR* listing = ::fdopendir(folder.get());
    if (!listing)
        return false;
    folder.release();  // owned by the listing now
    bool removedAll = true;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        removedAll = removeEntry(::dirfd(listing), entry->d_name) && removedAll;
    }
    ::closedir(listing);
    return removedAll;
}

// Removes `name` inside the folder open at `parent`: a folder with what it holds, anything else
// (a link included) as the entry itself.
bool removeEntry(int parent, const char* name) {
    struct stat facts {};
    if (::fstatat(parent, name, &facts, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(facts.st_mode)) {
        if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT)
            return true;
        foundation::logError("Could not remove a memo file", std::string(name) + ": " + why());
        return false;
    }
    Handle folder(::openat(parent, name, kFolderFlags));
    if (folder.get() < 0) {
        foundation::logError("Could not open a memo folder", std::string(name) + ": " + why());
        return false;
    }
    bool emptied = emptyFolder(folder);
    if (::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT)
        return emptied;
    foundation::logError("Could not remove a memo folder", std::string(name) + ": " + why());
    return false;
}

}  // namespace

bool MemoFolder::remove(const std::vector<foundation::Uuid>& ids) {
    if (ids.empty())
        return true;
    const std::string root = AudioHelper::shared().rootPath();
    if (root.empty()) {
        foundation::logError("Memo folders not removed", "the documents folder is unknown");
        return false;
    }
    Handle documents(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (documents.get() < 0) {
        foundation::logError("Memo folders not removed", root + ": " + why());
        return false;
    }
    Handle images(::openat(documents.get(), "Images", kFolderFlags));
    if (images.get() < 0) {
        if (errno == ENOENT)
            return true;
        // A link in place of "Images" would lead the removal elsewhere.
        foundation::logError("Memo folders not removed", root + "/Images: " + why());
        return false;
    }
    const media::ThumbnailFiles thumbnails(media::ThumbnailFiles::defaultFolder());
    bool removedAll = true;
    for (const foundation::Uuid& id : ids) {
        thumbnails.forgetFolder(root + "/Images/" + id.uuidString());
        removedAll = removeEntry(images.get(), id.uuidString().c_str()) && removedAll;
    }
    return removedAll;
}

namespace {

std::mutex removalsMutex;
std::shared_future<void> lastRemoval;

}  // namespace

void MemoFolder::removeLater(std::vector<foundation::Uuid> ids) {
    std::lock_guard lock(removalsMutex);
    lastRemoval = std::async(std::launch::async, [before = lastRemoval, ids = std::move(ids)] {
                      if (before.valid())
                          before.wait();
                      remove(ids);
                  }).share();
}

void MemoFolder::waitForRemovals() {
    std::shared_future<void> last;
    {
        std::lock_guard lock(removalsMutex);
        last = lastRemoval;
    }
    if (last.valid())
        last.wait();
}

bool MemoFolder::remove(const std::string& identifier) {
    auto id = foundation::Uuid::parse(identifier);
    if (!id || id->uuidString() != identifier) {
        foundation::logError("Refused memo folder name", identifier);
        return false;
    }
    return remove(*id);
}

}  // namespace tallowmark
