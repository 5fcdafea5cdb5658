/*
 * Reads whole files and writes or copies them so that a target is only ever replaced by a complete
 * file. Every write goes through writeTemporary, which creates a hidden file in the target's
 * folder and hands its descriptor to a Fill. fillWith writes bytes from memory; fillFrom copies
 * only the data ranges of a source. The file is then flushed and closed, and moveReplacing or
 * moveIfMissing renames it into place. Reads and comparisons open through openRegular, which
 * refuses links and anything that is not a regular file. The atomic failAfterBytes, read by
 * writeAll, lets tests make writes fail at a chosen byte count.
 */
#include "platform/cloud/AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/foundation/FileDescriptor.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Paths.hpp"

namespace cloud {

namespace fs = std::filesystem;

namespace {

// -1 turns injected failures off; writeAll reads it once per call.
std::atomic<long long> failAfterBytes{-1};

void setError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

std::string errnoText() {
    // Reads errno at the call, so it must come straight after the failing call, before anything
    // else can change errno.
    return std::strerror(errno);
}

using foundation::FileDescriptor;
using foundation::paths::syncFolder;

// Writes `length` bytes; `written` counts what this file has received so far, so that an
// injected failure strikes at the same place however the bytes arrive.
bool writeAll(int fd, const char* data, std::size_t length, std::size_t& written) {
    std::size_t limit = length;
    long long failAfter = failAfterBytes;
    // With failAfter 100, written 80 and length 50, the failure falls inside this call; the limit
    // becomes 20, so exactly 20 bytes land before the call fails. If written were already 120, the
    // limit would be 0.
    bool injectedFailure = failAfter >= 0 && static_cast<std::size_t>(failAfter) < written + length;
    if (injectedFailure)
        limit = static_cast<std::size_t>(failAfter) > written
                    ? static_cast<std::size_t>(failAfter) - written
                    : 0;
    std::size_t done = 0;
    while (done < limit) {
        auto n = ::write(fd, data + done, limit - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as a failure rather than looping forever.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    written += done;
    if (injectedFailure) {
        // Gives the injected failure a disk-error errno, so callers' messages read as if the disk
        // had failed.
        errno = EIO;
        return false;
    }
    return true;
}

// A hidden temporary file beside `path`, filled by `fill` and flushed to disk; its path, or
// nothing (and no file left behind).
using Fill = std::function<bool(int fd, std::string& why)>;
std::optional<fs::path> writeTemporary(const fs::path& path, const Fill& fill, std::string* error) {
    auto folder = path.parent_path();
    // mkostemp replaces the XXXXXX in pattern in place, so pattern then holds the real temporary
    // path. It sits in the target's folder, so the later rename stays on one file system.
    std::string pattern = (folder / (std::string(kTemporaryPrefix) + "XXXXXX")).native();
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        setError(error,
                 "cannot create a temporary file in " + folder.native() + ": " + errnoText());
        return std::nullopt;
    }
    ::fchmod(fd.get(), 0644);
    std::string why;
    // Fill, flush and close must all succeed. A close failure counts too, because it can report an
    // earlier write error. why holds the fill's own message or else errno's.
    if (!fill(fd.get(), why) || ::fsync(fd.get()) != 0 || !fd.close()) {
        if (why.empty())
            why = errnoText();
        setError(error, "cannot write " + path.native() + ": " + why);
        ::unlink(pattern.c_str());
        return std::nullopt;
    }
    return fs::path(pattern);
}

Fill fillWith(const std::string& bytes) {
    // Holds the caller's string by reference; writeTemporary calls the fill before returning,
    // while the string is still alive.
    return [&bytes](int fd, std::string&) {
        std::size_t written = 0;
        return writeAll(fd, bytes.data(), bytes.size(), written);
    };
}

// An open regular file, never reached through a link; non-blocking at first so that a pipe
// planted under a file name cannot hang the reader.
std::optional<FileDescriptor> openRegular(const fs::path& path, struct stat& info,
                                          std::string* error) {
    // O_NOFOLLOW fails on a link as the last component, and O_NONBLOCK keeps the open of a FIFO
    // from waiting for a writer.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        setError(error, errnoText());
        return std::nullopt;
    }
    // fstat checks the descriptor that was opened, so the file checked is the one read, whatever
    // the path names later.
    if (::fstat(fd.get(), &info) != 0) {
        setError(error, errnoText());
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        setError(error, "not a regular file");
        return std::nullopt;
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return std::optional<FileDescriptor>(std::in_place, fd.release());
}

// Reads up to `length` bytes, less only at the end of the file; -1 on an error.
long long readFully(int fd, char* data, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        auto n = ::read(fd, data + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

// Copies the source's data chunk by chunk, whatever its size: only one chunk is ever in memory.
// Holes of a sparse source stay holes, so a copy takes no more disk than its source. `written`
// counts the bytes of data written, for an injected failure.
bool copyRange(int source, int fd, off_t from, off_t to, std::vector<char>& chunk,
               std::size_t& written, std::string& why) {
    // Both files are placed at the same offset, so the skipped range before `from` stays
    // unwritten, a hole, in the copy.
    if (::lseek(source, from, SEEK_SET) < 0 || ::lseek(fd, from, SEEK_SET) < 0) {
        why = errnoText();
        return false;
    }
    for (off_t at = from; at < to;) {
        // Each read takes at most one chunk: a 3 MiB range with 1 MiB chunks takes three reads.
        auto want = static_cast<std::size_t>(std::min<off_t>(to - at, off_t(chunk.size())));
        auto n = readFully(source, chunk.data(), want);
        if (n < 0) {
            why = "cannot read the source: " + errnoText();
            return false;
        }
        if (n == 0)
            return true;  // the source shrank meanwhile
        if (!writeAll(fd, chunk.data(), static_cast<std::size_t>(n), written))
            return false;
        at += n;
    }
    return true;
}

Fill fillFrom(int source) {
    // The descriptor is captured by value; the caller's FileDescriptor keeps it open until
    // writeTemporary returns.
    return [source](int fd, std::string& why) {
        std::vector<char> chunk(kCopyChunkBytes);
        std::size_t written = 0;
        off_t at = 0;
        while (true) {
            // SEEK_DATA finds the next data at or after `at`, and ENXIO means only a hole is left.
            // A source with data at 0–4 KiB, a hole, and data from 1 MiB to 1 MiB+4 KiB is copied
            // as two ranges.
            off_t data = ::lseek(source, at, SEEK_DATA);
            if (data < 0) {
                if (errno != ENXIO) {
                    why = "cannot read the source: " + errnoText();
                    return false;
                }
                break;  // nothing but a hole up to the end
            }
            // The end of the file counts as a hole, so every data range has an end and the loop
            // ends.
            off_t hole = ::lseek(source, data, SEEK_HOLE);
            if (hole < 0) {
                why = "cannot read the source: " + errnoText();
                return false;
            }
            if (!copyRange(source, fd, data, hole, chunk, written, why))
                return false;
            at = hole;
        }
        // A hole at the end has no data to write: the copy is made as long as its source.
        struct stat info {};
        // Extending to the source's size keeps a trailing hole as a hole instead of writing zeros.
        if (::fstat(source, &info) != 0 || ::ftruncate(fd, info.st_size) != 0) {
            why = errnoText();
            return false;
        }
        return true;
    };
}

bool moveReplacing(const fs::path& temporary, const fs::path& path, std::string* error) {
    // rename replaces the target in one step, so a reader sees either the old file or the new one.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        setError(error, "cannot move into place " + path.native() + ": " + errnoText());
        ::unlink(temporary.c_str());
        return false;
    }
    // The folder is synced only after a successful rename.
    syncFolder(path.parent_path());
    return true;
}

WriteResult moveIfMissing(const fs::path& temporary, const fs::path& path, std::string* error) {
    // RENAME_NOREPLACE fails with EEXIST when the name is taken, making the check and the move one
    // step.
    int moved = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    // After a failed rename the temporary file is still there. After a successful link it also
    // stays, as a second name, so it is removed in both cases.
    bool temporaryLeft = moved != 0;
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without the no-replace rename: a hard link also fails when the name is
        // taken.
        moved = ::link(temporary.c_str(), path.c_str());
    }
    // errno is saved before unlink can change it.
    int moveError = errno;
    if (temporaryLeft)
        ::unlink(temporary.c_str());
    if (moved != 0) {
        if (moveError == EEXIST)
            return WriteResult::alreadyThere;
        setError(error,
                 "cannot move into place " + path.native() + ": " + std::strerror(moveError));
        return WriteResult::failed;
    }
    syncFolder(path.parent_path());
    return WriteResult::written;
}

bool isTaken(const fs::path& path) {
    std::error_code ignored;
    // symlink_status counts a dangling link as taken. A lookup error gives a type other than
    // not_found, so it counts as taken too.
    return fs::symlink_status(path, ignored).type() != fs::file_type::not_found;
}

}  // namespace

std::optional<std::string> readRegularFile(const fs::path& path, std::string* error,
                                           std::uintmax_t maxBytes) {
    struct stat info {};
    auto fd = openRegular(path, info, error);
    if (!fd)
        return std::nullopt;
    // Checks the size before reading, which also makes the reserve below safe.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        setError(error, "larger than " + std::to_string(maxBytes) + " bytes");
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    while (true) {
        auto n = ::read(fd->get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            setError(error, errnoText());
            return std::nullopt;
        }
        if (n == 0)
            break;
        // The file may grow after fstat, so the limit is checked again while reading.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            setError(error, "grew past " + std::to_string(maxBytes) + " bytes while being read");
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

bool writeReplacing(const fs::path& path, const std::string& bytes, std::string* error) {
    auto temporary = writeTemporary(path, fillWith(bytes), error);
    return temporary && moveReplacing(*temporary, path, error);
}

WriteResult writeIfMissing(const fs::path& path, const std::string& bytes, std::string* error) {
    // This early check avoids writing a temporary file in vain. The name can still appear
    // meanwhile, and moveIfMissing catches that.
    if (isTaken(path))
        return WriteResult::alreadyThere;
    auto temporary = writeTemporary(path, fillWith(bytes), error);
    if (!temporary)
        return WriteResult::failed;
    return moveIfMissing(*temporary, path, error);
}

namespace {

// The source of a copy: any size, since copies go a chunk at a time.
std::optional<FileDescriptor> openSource(const fs::path& source, std::string* error) {
    struct stat info {};
    return openRegular(source, info, error);
}

}  // namespace

bool copyReplacing(const fs::path& source, const fs::path& path, std::string* error) {
    auto from = openSource(source, error);
    if (!from)
        return false;
    auto temporary = writeTemporary(path, fillFrom(from->get()), error);
    return temporary && moveReplacing(*temporary, path, error);
}

WriteResult copyIfMissing(const fs::path& source, const fs::path& path, std::string* error) {
    if (isTaken(path))
        return WriteResult::alreadyThere;
    auto from = openSource(source, error);
    if (!from)
        return WriteResult::failed;
    auto temporary = writeTemporary(path, fillFrom(from->get()), error);
    if (!temporary)
        return WriteResult::failed;
    return moveIfMissing(*temporary, path, error);
}

bool sameContents(const fs::path& a, const fs::path& b) {
    struct stat infoA {};
    struct stat infoB {};
    auto first = openRegular(a, infoA, nullptr);
    auto second = openRegular(b, infoB, nullptr);
    // Unreadable files or different sizes answer false without reading.
    if (!first || !second || infoA.st_size != infoB.st_size)
        return false;
    std::vector<char> chunkA(kCopyChunkBytes);
    std::vector<char> chunkB(kCopyChunkBytes);
    while (true) {
        auto n = readFully(first->get(), chunkA.data(), chunkA.size());
        auto m = readFully(second->get(), chunkB.data(), chunkB.size());
        // Different counts mean a file changed length while it was being read.
        if (n < 0 || n != m)
            return false;
        if (n == 0)
            return true;
        if (std::memcmp(chunkA.data(), chunkB.data(), static_cast<std::size_t>(n)) != 0)
            return false;
    }
}

bool holdsBytes(const fs::path& path, std::string_view bytes) {
    struct stat info {};
    auto fd = openRegular(path, info, nullptr);
    if (!fd || static_cast<std::uintmax_t>(info.st_size) != bytes.size())
        return false;
    // One byte more than expected, capped at a chunk, so a file that grew shows up: with 10
    // expected bytes the chunk is 11, and reading 11 fails. Empty bytes still give a one-byte
    // chunk.
    std::vector<char> chunk(std::min(kCopyChunkBytes, bytes.size() + 1));
    std::size_t at = 0;
    while (true) {
        auto n = readFully(fd->get(), chunk.data(), chunk.size());
        if (n < 0 || static_cast<std::size_t>(n) > bytes.size() - at)
            return false;
        if (n == 0)
            return at == bytes.size();
        if (std::memcmp(chunk.data(), bytes.data() + at, static_cast<std::size_t>(n)) != 0)
            return false;
        at += static_cast<std::size_t>(n);
    }
}

void failWritesAfterForTests(std::optional<std::size_t> bytes) {
    // nullopt maps to -1, which turns injected failures off.
    failAfterBytes = bytes ? static_cast<long long>(*bytes) : -1;
}

}  // namespace cloud
