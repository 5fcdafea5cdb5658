#pragma once
// Owns one open file descriptor of the system's and closes it when it goes, on every way out of
// a function. Where the close itself can report a lost write (a file written and not yet known
// to be on disk), `close()` says whether it succeeded; otherwise the destructor closes quietly.
// Header only: the fuzzing and thread-checking builds list their sources one by one.

#include <unistd.h>

#include <utility>

namespace foundation {

class FileDescriptor {
  public:
    FileDescriptor() = default;
    // Takes over `fd` (which may be -1, for a failed open).
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    ~FileDescriptor() { reset(); }

    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    int get() const noexcept { return fd_; }
    bool isOpen() const noexcept { return fd_ >= 0; }

    // Hands the descriptor over to the caller, who closes it from now on.
    int release() noexcept { return std::exchange(fd_, -1); }

    // Closes what is held, if anything, and holds `fd` instead.
    void reset(int fd = -1) noexcept {
        int held = std::exchange(fd_, fd);
        if (held >= 0)
            ::close(held);
    }

    // Closes what is held now; false when nothing was held or the close reported an error.
    bool close() noexcept {
        int held = release();
        return held >= 0 && ::close(held) == 0;
    }

  private:
    int fd_ = -1;
};

}  // namespace foundation
