#include "Tallowmark/model/CloudCollection.hpp"

#include "Tallowmark/model/CloudListing.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>

#include "Tallowmark/model/JsonReader.hpp"
#include "Tallowmark/model/RecordCoding.hpp"
#include "platform/cloud/AtomicFile.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/TimeStamp.hpp"

namespace tallowmark {

namespace fs = std::filesystem;

namespace {

bool isNothing(const std::string& bytes) {
    std::size_t first = 0;
    while (first < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[first])))
        ++first;
    std::size_t last = bytes.size();
    while (last > first && std::isspace(static_cast<unsigned char>(bytes[last - 1])))
        --last;
    auto text = std::string_view(bytes).substr(first, last - first);
    return text.empty() || text == "null";
}

// What identifies one version of a file without reading it.
struct Stamp {
    std::uintmax_t size = 0;
    std::int64_t modifiedNs = 0;
    ino_t inode = 0;
    bool operator==(const Stamp&) const = default;
};

std::optional<Stamp> stampOf(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return Stamp{static_cast<std::uintmax_t>(info.st_size),
                 std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                 info.st_ino};
}

// The copies this process wrote, by path: one still in place is known to read whole.
std::map<fs::path, Stamp>& writtenCopies() {
    static std::map<fs::path, Stamp> copies;
    return copies;
}

bool moveWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

CloudCollection CloudCollection::read(std::string bytes) {
    CloudCollection collection;
    collection.holdsData = !isNothing(bytes);
    std::size_t unreadable = 0;
    bool wellFormed = bytes.find('\0') == std::string::npos &&
                      json::parseArrayElements(bytes, [&](const json::Value& value) {
                          MemoItem memo(MemoItem::Blank{});
                          if (json::readRecord(value, memo))
                              collection.memos.push_back(std::move(memo));
                          else
                              ++unreadable;
                          return true;
                      });
    collection.readable = wellFormed && unreadable == 0;
    return collection;
}

std::optional<fs::path> CloudCollection::keepAside(const fs::path& path, const std::string& bytes) {
    if (!cloud::holdsBytes(path, bytes))
        return std::nullopt;  // replaced meanwhile: the newer copy is read on the next pass
    std::string base = CloudListing::kKeptAsidePrefix + foundation::utcTimeStamp();
    for (int n = 1; n < 100; ++n) {
        auto name =
            base + (n == 1 ? "" : "-" + std::to_string(n)) + CloudListing::kKeptAsideExtension;
        auto aside = path.parent_path() / name;
        if (moveWithoutReplacing(path, aside)) {
            foundation::logError("The cloud copy of the memos " + path.native() +
                                 " could not be read whole; it is kept as " + aside.native() +
                                 " and the memos that could be read were added");
            return aside;
        }
        if (errno != EEXIST)
            break;
    }
    foundation::logError("cannot keep aside the unreadable cloud copy " + path.native(),
                         std::strerror(errno));
    return std::nullopt;
}

bool CloudCollection::makeRoomAt(const fs::path& path) {
    auto stamp = stampOf(path);
    if (!stamp)
        return true;
    auto known = writtenCopies().find(path);
    if (known != writtenCopies().end() && known->second == *stamp)
        return true;
    auto bytes = cloud::readRegularFile(path);
    if (!bytes)
        return true;  // not a file that can be read: the replacing write reports what fails
    auto copy = *bytes;
    if (!read(std::move(copy)).worthKeeping())
        return true;
    return keepAside(path, *bytes).has_value();
}

void CloudCollection::wroteAt(const fs::path& path) {
    if (auto stamp = stampOf(path))
        writtenCopies()[path] = *stamp;
}

}  // namespace tallowmark
