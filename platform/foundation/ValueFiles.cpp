/*
 * Stores large values as files in one folder, written through paths::writeFileAtomically. Each
 * file is named by the hex of its key and a generation that grows with every write from this
 * object. Reading opens without blocking and accepts only a regular file read to its full size;
 * cleanup removes leftover dot-prefixed files of a key and logs any removal that fails.
 */
#include "platform/foundation/ValueFiles.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/foundation/FileDescriptor.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Paths.hpp"

namespace foundation {

namespace fs = std::filesystem;

namespace {

// With 100 bytes a name is at most 200 hex digits, a dot and 16 generation digits, 217 characters.
constexpr std::size_t kLongestKey = 100;  // twice that in hex stays well inside NAME_MAX

std::string hex(const std::string& key) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(key.size() * 2);
    for (unsigned char c : key) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

ValueFiles::ValueFiles(fs::path folder) : folder_(std::move(folder)) {}

bool ValueFiles::canHold(const std::string& key) {
    return key.size() <= kLongestKey;
}

std::optional<std::string> ValueFiles::write(const std::string& key, const std::string& bytes,
                                             std::string& why) {
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error) {
        why = "cannot create " + folder_.string() + ": " + error.message();
        return std::nullopt;
    }
    // Generations only grow, so a new name never lands on the file the database still names.
    auto now = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                          std::chrono::nanoseconds(1));
    // The wall clock in nanoseconds, but at least one past the previous generation, so a clock
    // that stands still or steps back still gives a new name.
    lastGeneration_ = std::max(now, lastGeneration_ + 1);
    char generation[17];
    // Sixteen zero-padded hex digits keep the names of one key in the same order as their
    // generations: key "ab" gives "6162.<generation>".
    std::snprintf(generation, sizeof generation, "%016llx",
                  static_cast<unsigned long long>(lastGeneration_));
    std::string name = hex(key) + "." + generation;
    if (!paths::writeFileAtomically(folder_ / name, bytes, &why))
        return std::nullopt;
    return name;
}

std::optional<std::string> ValueFiles::read(const std::string& name) const {
    fs::path path = folder_ / name;
    // Without waiting: a named pipe in a value file's place must not hold the reader for ever.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen())
        return std::nullopt;
    struct stat info {};
    std::optional<std::string> bytes;
    if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)) {
        // Only the size fstat reported is read; a short read, from an error or a file that shrank,
        // gives no value at all.
        std::string out(static_cast<std::size_t>(info.st_size), '\0');
        std::size_t done = 0;
        while (done < out.size()) {
            ssize_t n = ::read(fd.get(), out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        if (done == out.size())
            bytes = std::move(out);
    }
    return bytes;
}

void ValueFiles::removeHalfWritten(const std::string& key) const {
    std::error_code error;
    if (!fs::is_directory(folder_, error))
        return;
    // The trailing dot keeps key "a" (".61.") from matching a leftover of key "ab" (".6162."),
    // since hex digits never contain a dot.
    std::string halfWritten = "." + hex(key) + ".";  // what an interrupted atomic write leaves
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
        std::string name = entry.path().filename().string();
        if (startsWith(name, halfWritten))
            remove(name);
    }
}

bool ValueFiles::remove(const std::string& name) const {
    std::error_code error;
    fs::remove(folder_ / name, error);
    if (error)
        logError("Could not remove the old preference file " + name, error.message());
    return !error;
}

}  // namespace foundation
