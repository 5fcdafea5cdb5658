/*
 * Checks the database file and its -wal, -shm and -journal companions with stat. It returns the
 * first reason one of them is unusable, or an empty string when each is a regular file or absent.
 */
#include "platform/foundation/StoreFiles.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace foundation {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

}  // namespace

std::string storeFilesProblem(const std::filesystem::path& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::string path = file.string() + suffix;
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            // Among stat's failures only absence is acceptable; any other error stops the check
            // with its message.
            if (errno == ENOENT)
                continue;
            return path + " cannot be examined: " + std::strerror(errno);
        }
        if (!S_ISREG(info.st_mode))
            return path + " is " + kindOf(info.st_mode) + ", not a file SQLite can keep";
    }
    return {};
}

}  // namespace foundation
