/*
 * Copies a file so the target appears whole or not at all. `copyFile` opens the source and
 * requires a regular file. It creates a hidden temporary next to the target and copies into it,
 * through `copy_file_range` where the file systems allow and by reading and writing otherwise. It
 * then flushes and closes the temporary, and renames it into place only if no target exists. Any
 * failure after the temporary is made removes it. `copyFileInBackground` runs the same copy on the
 * copy workers and posts the result to the main thread.
 */
#include "platform/media/FileCopy.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QThreadPool>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/foundation/FileDescriptor.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/media/Workers.hpp"

namespace media {
namespace {

using foundation::FileDescriptor;

// The message uses the current `errno`, so it must be called before anything else can change it.
// It always returns false so callers can return it directly.
bool fail(std::string* error, const std::string& what) {
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

bool copyBytes(int from, int to, off_t size) {
    off_t left = size;
    while (left > 0) {
        // With null offsets, both files' offsets advance. A fall back to reading therefore
        // continues after the bytes already copied, not from the start.
        ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, size_t(left), 0);
        // These errors mean the kernel cannot copy between these files. Any other error fails the
        // copy.
        if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL))
            break;  // not across these file systems: copy by reading
        if (copied < 0)
            return false;
        // A source that has become shorter than its stat size ends the copy as a success, with
        // what was there.
        if (copied == 0)
            return true;  // the source became shorter
        left -= copied;
    }
    if (left == 0)
        return true;
    static constexpr size_t kChunk = 1 << 20;
    std::string buffer(kChunk, '\0');
    // The fallback reads to end of file, not up to `size`.
    while (true) {
        ssize_t got = ::read(from, buffer.data(), kChunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        // Short writes are resumed until the whole chunk is written, and an interrupted write is
        // retried.
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(to, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return false;
            done += put;
        }
    }
}

}  // namespace

bool copyFile(const std::string& source, const std::string& target, std::string* error) {
    FileDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (from.get() < 0)
        return fail(error, "cannot open " + source);
    struct stat facts {};
    if (::fstat(from.get(), &facts) != 0)
        return fail(error, "cannot read " + source);
    if (!S_ISREG(facts.st_mode)) {
        // Setting `errno` gives `fail` a reason to append.
        errno = EINVAL;
        return fail(error, source + " is not a regular file");
    }
    const std::filesystem::path targetPath(target);
    // The temporary sits in the target's folder, so the final rename stays on one file system.
    // `mkostemp` replaces the six X's with a unique suffix.
    std::string temporary = (targetPath.parent_path() /
                             (".tallowmark-copy-" + targetPath.filename().string() + "-XXXXXX"))
                                .string();
    FileDescriptor to(::mkostemp(temporary.data(), O_CLOEXEC));
    if (to.get() < 0)
        return fail(error, "cannot create a file beside " + target);
    auto removeTemporary = [&] { ::unlink(temporary.c_str()); };
    // The order is copy, `fsync`, then a checked close, so the data is on disk before the name
    // appears.
    if (!copyBytes(from.get(), to.get(), facts.st_size) || ::fsync(to.get()) != 0 || !to.close()) {
        fail(error, "cannot copy " + source + " to " + target);
        removeTemporary();
        return false;
    }
    // `RENAME_NOREPLACE` makes the move fail if the target already exists, so an existing file is
    // never overwritten. The temporary is removed in that case.
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        fail(error, "cannot move the copy to " + target);
        removeTemporary();
        return false;
    }
    // Syncing the folder makes the new name itself durable.
    foundation::paths::syncFolder(targetPath.parent_path());
    return true;
}

void copyFileInBackground(const std::string& source, const std::string& target,
                          std::function<void(bool copied)> done) {
    // Source, target and `done` are copied into the task. The reason for a failure is only logged;
    // `done` receives just the outcome.
    startInBackground(copyWorkers(), [source, target, done = std::move(done)] {
        std::string error;
        bool copied = copyFile(source, target, &error);
        if (!copied)
            foundation::logError("media: copy failed", error);
        foundation::MainQueue::async([done, copied] { done(copied); });
    });
}

}  // namespace media
