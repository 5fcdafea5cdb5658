#include "platform/cloud/AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/foundation/Log.hpp"

namespace cloud {

namespace fs = std::filesystem;

namespace {

std::atomic<long long> failAfterBytes{-1};

void setError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

std::string errnoText() {
    return std::strerror(errno);
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool writeAll(int fd, const std::string& bytes) {
    std::size_t limit = bytes.size();
    long long failAfter = failAfterBytes;
    bool injectedFailure = failAfter >= 0 && static_cast<std::size_t>(failAfter) < bytes.size();
    if (injectedFailure)
        limit = static_cast<std::size_t>(failAfter);
    std::size_t done = 0;
    while (done < limit) {
        auto n = ::write(fd, bytes.data() + done, limit - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    if (injectedFailure) {
        errno = EIO;
        return false;
    }
    return true;
}

// The rename is in place either way; without this it may not survive a power cut.
void syncFolder(const fs::path& folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || ::fsync(dir.get()) != 0)
        foundation::logError("cannot flush folder " + folder.native(), errnoText());
}

// The bytes in a hidden temporary file beside `path`, flushed to disk; its path, or nothing.
std::optional<fs::path> writeTemporary(const fs::path& path, const std::string& bytes,
                                       std::string* error) {
    auto folder = path.parent_path();
    std::string pattern = (folder / (std::string(kTemporaryPrefix) + "XXXXXX")).native();
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        setError(error,
                 "cannot create a temporary file in " + folder.native() + ": " + errnoText());
        return std::nullopt;
    }
    ::fchmod(fd.get(), 0644);
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 || !fd.close()) {
        setError(error, "cannot write " + path.native() + ": " + errnoText());
        ::unlink(pattern.c_str());
        return std::nullopt;
    }
    return fs::path(pattern);
}

}  // namespace

std::optional<std::string> readRegularFile(const fs::path& path, std::string* error,
                                           std::uintmax_t maxBytes) {
    // Non-blocking so that a pipe planted under a file name cannot hang the reader.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        setError(error, errnoText());
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        setError(error, errnoText());
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        setError(error, "not a regular file");
        return std::nullopt;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        setError(error, "larger than " + std::to_string(maxBytes) + " bytes");
        return std::nullopt;
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    while (true) {
        auto n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            setError(error, errnoText());
            return std::nullopt;
        }
        if (n == 0)
            break;
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            setError(error, "grew past " + std::to_string(maxBytes) + " bytes while being read");
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

bool writeReplacing(const fs::path& path, const std::string& bytes, std::string* error) {
    auto temporary = writeTemporary(path, bytes, error);
    if (!temporary)
        return false;
    if (::rename(temporary->c_str(), path.c_str()) != 0) {
        setError(error, "cannot move into place " + path.native() + ": " + errnoText());
        ::unlink(temporary->c_str());
        return false;
    }
    syncFolder(path.parent_path());
    return true;
}

WriteResult writeIfMissing(const fs::path& path, const std::string& bytes, std::string* error) {
    std::error_code ignored;
    if (fs::symlink_status(path, ignored).type() != fs::file_type::not_found) {
        return WriteResult::alreadyThere;
    }
    auto temporary = writeTemporary(path, bytes, error);
    if (!temporary)
        return WriteResult::failed;
    int moved = ::renameat2(AT_FDCWD, temporary->c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    bool temporaryLeft = moved != 0;
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without the no-replace rename: a hard link also fails when the name is
        // taken.
        moved = ::link(temporary->c_str(), path.c_str());
    }
    int moveError = errno;
    if (temporaryLeft)
        ::unlink(temporary->c_str());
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

void failWritesAfterForTests(std::optional<std::size_t> bytes) {
    failAfterBytes = bytes ? static_cast<long long>(*bytes) : -1;
}

}  // namespace cloud
