#pragma once
// Keeps a second program away from one data folder: an exclusive lock on a file in the folder,
// taken before the store opens and held until the lock is destroyed or the process ends, however
// it ends (the system drops it with the process, so a crash never leaves it behind).

#include <filesystem>
#include <string>

#include "platform/foundation/FileDescriptor.hpp"

namespace app {

class StoreLock {
  public:
    enum class Result {
        taken,          // this process holds the lock now
        heldElsewhere,  // another process holds it
        unavailable,    // the lock file cannot be opened; error() says why
    };

    explicit StoreLock(std::filesystem::path file = defaultPath());
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Never waits. Taking a lock this object already holds answers taken again.
    Result tryLock();
    void unlock();
    // The lock stays with the process until it exits, past this object: for files that are
    // still written while the program winds down.
    void keepUntilExit() { fd_.release(); }
    bool isHeld() const { return fd_.isOpen(); }
    const std::string& error() const { return error_; }
    const std::filesystem::path& file() const { return file_; }

    // "tallowmark.lock" in the data folder, beside the preferences store.
    static std::filesystem::path defaultPath();

  private:
    std::filesystem::path file_;
    foundation::FileDescriptor fd_;
    std::string error_;
};

}  // namespace app
