#include "platform/app/StoreLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/Paths.hpp"

namespace app {

using foundation::FileDescriptor;

namespace {

// Never waits: a named pipe in the lock file's place would hold an open for reading for ever.
int openWithoutWaiting(const std::filesystem::path& file, int flags) {
    int fd;
    do {
        fd = ::open(file.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

FileDescriptor openLockFile(const std::filesystem::path& file) {
    FileDescriptor fd(openWithoutWaiting(file, O_RDWR | O_CREAT));
    if (!fd.isOpen() && (errno == EACCES || errno == EROFS || errno == ENOSPC)) {
        // An existing lock file can still be locked through a read-only descriptor.
        fd.reset(openWithoutWaiting(file, O_RDONLY));
    }
    struct stat info {};
    if (fd.isOpen() && (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))) {
        fd.reset();
        errno = EINVAL;  // told as "not a regular file" by the caller
    }
    return fd;
}

}  // namespace

StoreLock::StoreLock(std::filesystem::path file) : file_(std::move(file)) {}

StoreLock::~StoreLock() {
    unlock();
}

std::filesystem::path StoreLock::defaultPath() {
    return foundation::paths::dataDirectory() / "tallowmark.lock";
}

StoreLock::Result StoreLock::tryLock() {
    if (fd_.isOpen())
        return Result::taken;
    error_.clear();
    FileDescriptor fd = openLockFile(file_);
    if (!fd.isOpen()) {
        error_ = "cannot open " + file_.string() + ": " +
                 (errno == EINVAL ? "it is not a regular file" : std::strerror(errno));
        return Result::unavailable;
    }
    // flock belongs to the open file, not to the process: a second lock object in this same
    // process is refused too, which is what a second program would see.
    int status;
    do {
        status = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (status != 0 && errno == EINTR);
    if (status == 0) {
        fd_ = std::move(fd);
        return Result::taken;
    }
    int reason = errno;
    fd.reset();
    if (reason == EWOULDBLOCK)
        return Result::heldElsewhere;
    error_ = "cannot lock " + file_.string() + ": " + std::strerror(reason);
    return Result::unavailable;
}

void StoreLock::unlock() {
    fd_.reset();  // closing the only descriptor releases the lock
}

}  // namespace app
