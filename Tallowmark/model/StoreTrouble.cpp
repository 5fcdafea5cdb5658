/*
 * Probes the system for the first reason a write of the store could fail and turns it into an
 * alert clause. find stops at the first cause it sees: a folder in place, then the file-size
 * limit, then free room; with none, the cause stays unknown.
 */
#include "Tallowmark/model/StoreTrouble.hpp"

#include <sys/resource.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <system_error>

#include "platform/foundation/Paths.hpp"

namespace tallowmark {

namespace fs = std::filesystem;

namespace {

// Below this, a write of the store (a page, its journal, a memo's row) is likely to fail.
constexpr std::uint64_t kLittleRoom = 16u << 20;

std::uint64_t sizeOf(const fs::path& file) {
    std::error_code error;
    auto size = fs::file_size(file, error);
    // A missing or unreadable file counts as 0 bytes, so it never raises the largest size.
    return error ? 0 : size;
}

// The largest of the files a save writes: the database, its write-ahead log and the files of its
// large values.
std::uint64_t largestStoreFile(const fs::path& store) {
    std::uint64_t largest = std::max(sizeOf(store), sizeOf(store.string() + "-wal"));
    std::error_code error;
    fs::path values = store.parent_path() / (store.stem().string() + ".values");
    // Stops at the first error; an absent values folder adds nothing.
    for (fs::directory_iterator it(values, error), end; !error && it != end; it.increment(error))
        largest = std::max(largest, sizeOf(it->path()));
    return largest;
}

}  // namespace

StoreTrouble StoreTrouble::find(const fs::path& store) {
    StoreTrouble trouble;
    trouble.store = store;
    std::error_code error;
    // symlink_status does not follow a link, so only a real directory at the path counts.
    if (fs::symlink_status(store, error).type() == fs::file_type::directory) {
        trouble.cause = Cause::folderInPlace;
        return trouble;
    }
    rlimit limit{};
    // The limit must leave 16 MiB beyond the largest file: with a 100 MiB limit and a 90 MiB
    // database, 90 + 16 = 106 exceeds it.
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < largestStoreFile(store) + kLittleRoom) {
        trouble.cause = Cause::fileSizeLimit;
        trouble.sizeLimit = limit.rlim_cur;
        return trouble;
    }
    struct statvfs disk {};
    if (::statvfs(store.parent_path().c_str(), &disk) == 0) {
        // Blocks free to unprivileged users times the fragment size gives bytes; a failed statvfs
        // leaves the cause unknown.
        std::uint64_t room = std::uint64_t(disk.f_bavail) * disk.f_frsize;
        if (room < kLittleRoom) {
            trouble.cause = Cause::diskFull;
            trouble.availableRoom = room;
        }
    }
    return trouble;
}

StoreTrouble StoreTrouble::findForStandardStore() {
    return find(foundation::paths::dataDirectory() / "preferences.sqlite3");
}

std::string StoreTrouble::remedy(const std::string& then) const {
    switch (cause) {
        case Cause::folderInPlace:
            return "a folder stands where the store's file belongs (" + store.string() +
                   "): move that folder elsewhere and " + then;
        case Cause::fileSizeLimit:
            return "this session lets no file grow beyond " + std::to_string(sizeLimit) +
                   " bytes (its file-size limit, ulimit -f): raise that limit and " + then;
        case Cause::diskFull:
            // Bytes are shown in whole KB, rounded down: 12800 bytes show as 12 KB.
            return "the disk is full (" + std::to_string(availableRoom / 1024) +
                   " KB left): free some space and " + then;
        case Cause::unknown:
            break;
    }
    return "once that is solved, " + then;
}

}  // namespace tallowmark
