/*
 * Writes a replacement file beside its target. The constructor creates the temporary file with
 * mkostemps and gives it the target's permissions. commit flushes the temporary file, renames it
 * over the target and syncs the folder. The destructor deletes a temporary file that was never
 * moved into place.
 */
#include "platform/preview/FileReplacement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/cloud/AtomicFile.hpp"
#include "platform/foundation/FileDescriptor.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Paths.hpp"

namespace preview {

namespace fs = std::filesystem;

namespace {

std::string errnoText() {
    return std::strerror(errno);
}

bool syncFile(const fs::path& path) {
    foundation::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen())
        return false;
    bool synced = ::fsync(fd.get()) == 0;
    // An error on close counts the same as a failed fsync.
    return fd.close() && synced;
}

}  // namespace

FileReplacement::FileReplacement(const fs::path& target) : target_(target) {
    std::string extension = target.extension().string();
    std::string name = cloud::kTemporaryPrefix;
    name.append("XXXXXX").append(extension);
    std::string pattern = (target.parent_path() / name).native();
    foundation::FileDescriptor fd(
        ::mkostemps(pattern.data(), static_cast<int>(extension.size()), O_CLOEXEC));
    if (!fd.isOpen()) {
        error_ = "cannot create a temporary file beside " + target.native() + ": " + errnoText();
        return;
    }
    struct stat info {};
    ::fchmod(fd.get(), ::stat(target.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644);
    // temporary_ is set only on success, so ok() stays false and the destructor removes nothing
    // when creation failed.
    temporary_ = pattern;
}

FileReplacement::~FileReplacement() {
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

bool FileReplacement::commit() {
    if (temporary_.empty())
        return false;
    if (!syncFile(temporary_)) {
        error_ = "cannot flush " + temporary_.native() + ": " + errnoText();
        return false;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error_ = "cannot move into place " + target_.native() + ": " + errnoText();
        return false;
    }
    // Cleared once renamed, so the destructor no longer unlinks that path.
    temporary_.clear();
    foundation::paths::syncFolder(target_.parent_path());
    return true;
}

}  // namespace preview
