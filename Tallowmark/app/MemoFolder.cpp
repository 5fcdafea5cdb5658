/*
 * Removes the media folders of memos from Documents/Images, each folder named by a memo
 * identifier's text. It works through open folder handles and the *at calls, so no link is
 * followed out of a folder. remove deletes the folders of the given identifiers, and removeStrays
 * deletes those whose names are identifier texts of no stored memo and that were last changed
 * before a given time; both also forget the thumbnails kept for each folder. removeLater and
 * removeStraysLater run these on new threads, each after every earlier queued removal, through one
 * chain of futures kept under a mutex; waitForRemovals blocks until the last queued one has
 * finished.
 */
#include "Tallowmark/app/MemoFolder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "platform/foundation/FileDescriptor.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/media/ThumbnailFiles.hpp"

namespace tallowmark {
namespace {

// O_DIRECTORY makes the open fail on anything but a folder, and O_NOFOLLOW makes it fail on a
// link, so a folder is only ever entered as itself.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

using foundation::FileDescriptor;

std::string why() {
    return std::strerror(errno);
}

// Declared ahead because emptyFolder and removeEntry call each other to go down nested folders.
bool removeEntry(int parent, const char* name);

// Empties the folder open at `folder` (taking over the handle), removing what it holds without
// following links.
bool emptyFolder(FileDescriptor& folder) {
    DIR* listing = ::fdopendir(folder.get());
    if (!listing)
        return false;
    // Once fdopendir succeeds, closedir closes this descriptor, so releasing it here keeps it from
    // being closed twice.
    folder.release();  // owned by the listing now
    bool removedAll = true;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // removeEntry is called before the && so every entry is tried even after a failure; the
        // result is false if any entry failed.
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
    FileDescriptor folder(::openat(parent, name, kFolderFlags));
    if (folder.get() < 0) {
        foundation::logError("Could not open a memo folder", std::string(name) + ": " + why());
        return false;
    }
    bool emptied = emptyFolder(folder);
    // If emptying left anything behind, the folder removal fails and is logged; ENOENT means the
    // folder is gone anyway, and the result is then whether emptying succeeded.
    if (::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT)
        return emptied;
    foundation::logError("Could not remove a memo folder", std::string(name) + ": " + why());
    return false;
}

}  // namespace

namespace {

// Opens Documents/Images without following a link in its place. Nothing is open when there is
// nothing to remove from (no such folder: `absent` is then true) or it cannot be opened (logged).
FileDescriptor openImages(const std::string& root, bool& absent) {
    absent = false;
    if (root.empty()) {
        foundation::logError("Memo folders not removed", "the documents folder is unknown");
        return {};
    }
    // The documents folder itself is opened following links; only "Images" inside it is refused as
    // a link.
    FileDescriptor documents(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (documents.get() < 0) {
        foundation::logError("Memo folders not removed", root + ": " + why());
        return {};
    }
    FileDescriptor opened(::openat(documents.get(), "Images", kFolderFlags));
    if (opened.get() < 0) {
        absent = errno == ENOENT;
        // A link in place of "Images" would lead the removal elsewhere.
        if (!absent)
            foundation::logError("Memo folders not removed", root + "/Images: " + why());
        return {};
    }
    return opened;
}

// The names of the entries in the folder open at `folder` that `wanted` picks.
template <typename Wanted>
std::vector<std::string> entriesOf(int folder, Wanted wanted) {
    std::vector<std::string> names;
    // A duplicate is listed so that closedir closes the copy and leaves `folder` open. The rewind
    // is needed because a duplicate shares the file offset, so a listing read earlier would
    // otherwise start at its end. If dup fails, fdopendir fails and the list is empty.
    DIR* listing = ::fdopendir(::dup(folder));
    if (!listing)
        return names;
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (wanted(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    return names;
}

}  // namespace

bool MemoFolder::remove(const std::vector<foundation::Uuid>& ids) {
    // No identifiers means nothing to do, and that counts as success.
    if (ids.empty())
        return true;
    const std::string root = AudioHelper::shared().rootPath();
    bool absent = false;
    FileDescriptor images = openImages(root, absent);
    // A missing Images folder leaves nothing to remove (true); a folder that cannot be opened
    // gives false.
    if (!images.isOpen())
        return absent;
    const media::ThumbnailFiles thumbnails(media::ThumbnailFiles::defaultFolder());
    bool removedAll = true;
    for (const foundation::Uuid& id : ids) {
        // The thumbnails are forgotten even when the folder's removal then fails.
        thumbnails.forgetFolder(root + "/Images/" + id.uuidString());
        removedAll = removeEntry(images.get(), id.uuidString().c_str()) && removedAll;
    }
    return removedAll;
}

std::size_t MemoFolder::removeStrays(std::vector<foundation::Uuid> stored, timespec changedBefore) {
    // Sorted for the binary search in isStray.
    std::sort(stored.begin(), stored.end());
    const std::string root = AudioHelper::shared().rootPath();
    bool absent = false;
    FileDescriptor images = openImages(root, absent);
    if (!images.isOpen())
        return 0;
    auto isStray = [&](const char* name) {
        auto id = foundation::Uuid::parse(name);
        // A name that parses but differs from the identifier's own text, or that names a stored
        // memo, is kept.
        if (!id || id->uuidString() != name ||
            std::binary_search(stored.begin(), stored.end(), *id))
            return false;
        struct stat facts {};
        if (::fstatat(images.get(), name, &facts, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        // Only folders changed strictly before changedBefore go; one changed since then is kept.
        const timespec& changed = facts.st_mtim;
        return changed.tv_sec < changedBefore.tv_sec ||
               (changed.tv_sec == changedBefore.tv_sec && changed.tv_nsec < changedBefore.tv_nsec);
    };
    const media::ThumbnailFiles thumbnails(media::ThumbnailFiles::defaultFolder());
    std::size_t removed = 0;
    // All names are collected first and removed afterwards, so the listing is not read while its
    // entries are deleted.
    for (const std::string& name : entriesOf(images.get(), isStray)) {
        thumbnails.forgetFolder(root + "/Images/" + name);
        if (removeEntry(images.get(), name.c_str()))
            ++removed;
    }
    if (removed > 0) {
        foundation::logInfo("Removed " + std::to_string(removed) +
                            " media folders of memos no longer stored");
    }
    return removed;
}

namespace {

std::mutex removalsMutex;
// The future of the most recently queued removal; it stays empty until the first one is queued.
std::shared_future<void> lastRemoval;

// Each removal runs after those asked for before it, so that they never race for one folder.
void afterEarlierRemovals(std::function<void()> removal) {
    std::lock_guard lock(removalsMutex);
    // Each task captures the previous future and waits on it, so removals run one at a time in the
    // order asked for. Replacing the future under the lock keeps two callers from capturing the
    // same predecessor.
    lastRemoval =
        std::async(std::launch::async, [before = lastRemoval, removal = std::move(removal)] {
            if (before.valid())
                before.wait();
            removal();
        }).share();
}

}  // namespace

void MemoFolder::removeLater(std::vector<foundation::Uuid> ids) {
    afterEarlierRemovals([ids = std::move(ids)] { remove(ids); });
}

void MemoFolder::removeStraysLater(std::vector<foundation::Uuid> stored, timespec changedBefore) {
    afterEarlierRemovals([stored = std::move(stored), changedBefore]() mutable {
        removeStrays(std::move(stored), changedBefore);
    });
}

void MemoFolder::waitForRemovals() {
    std::shared_future<void> last;
    {
        std::lock_guard lock(removalsMutex);
        // The future is copied under the lock and waited on outside it, so removals can still be
        // queued meanwhile; those queued after the copy are not waited for.
        last = lastRemoval;
    }
    if (last.valid())
        last.wait();
}

bool MemoFolder::remove(const std::string& identifier) {
    auto id = foundation::Uuid::parse(identifier);
    // Text that is not exactly an identifier's own text, such as ".." or a path, never reaches the
    // folder removal.
    if (!id || id->uuidString() != identifier) {
        foundation::logError("Refused memo folder name", identifier);
        return false;
    }
    return remove(*id);
}

}  // namespace tallowmark
