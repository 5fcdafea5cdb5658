/*
 * Checks names taken from stored data before they are joined to a media folder. isPlainName
 * accepts only a single path component, and fileInFolder also resolves links in both the folder
 * and the joined path, accepting the name only when the resolved file sits directly in the
 * resolved folder.
 */
#include "platform/media/MediaFolder.hpp"

#include <system_error>

#include "platform/foundation/Log.hpp"

namespace media {

bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::optional<std::filesystem::path> fileInFolder(const std::string& folder,
                                                  const std::string& name) {
    namespace fs = std::filesystem;
    if (folder.empty())
        return std::nullopt;
    if (!isPlainName(name)) {
        foundation::logError("media: refused the file name \"" + name + "\"",
                             "not a single plain name");
        return std::nullopt;
    }
    std::error_code error;
    const fs::path root = fs::weakly_canonical(folder, error);
    if (error)
        return std::nullopt;
    const fs::path path = fs::path(folder) / name;
    const fs::path resolved = fs::weakly_canonical(path, error);
    // weakly_canonical follows links, so a name that is a link to somewhere else gets a parent
    // other than root and is refused; what is returned is the unresolved path.
    if (error || resolved.parent_path() != root) {
        foundation::logError("media: refused \"" + name + "\"", "it leads out of " + folder);
        return std::nullopt;
    }
    return path;
}

}  // namespace media
