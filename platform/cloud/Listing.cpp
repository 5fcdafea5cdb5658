/*
 * Walks a folder recursively and lists its regular files. Hidden entries are skipped along with
 * everything below them, and links and special files are skipped with a message. Each regular file
 * is resolved and kept only if it stays within the canonical root and its relative path passes
 * plainRelativePath. A root that cannot be resolved or opened gives an empty list; an error
 * mid-walk stops the walk and keeps what was found. The result is sorted by relative path.
 */
#include "platform/cloud/Listing.hpp"

#include <algorithm>
#include <system_error>

#include "platform/cloud/SafePath.hpp"
#include "platform/foundation/Log.hpp"

namespace cloud {

namespace fs = std::filesystem;

namespace {

bool isHidden(const fs::path& path) {
    auto name = path.filename().native();
    return !name.empty() && name.front() == '.';
}

void skip(const fs::path& path, const char* why) {
    foundation::logError("cloud listing skipped " + path.native(), why);
}

std::optional<ListedFile> listedFile(const fs::path& root, const fs::path& path) {
    std::error_code error;
    // canonical resolves every link along the path, so isWithin sees the real location.
    auto resolved = fs::canonical(path, error);
    if (error || !isWithin(root, resolved)) {
        skip(path, "resolves outside the cloud folder");
        return std::nullopt;
    }
    // Relative to the canonical root: a root of /c and a file at /c/notes/a.txt give
    // "notes/a.txt".
    auto relative = resolved.lexically_relative(root).generic_string();
    std::string why;
    if (!plainRelativePath(relative, &why)) {
        skip(path, why.c_str());
        return std::nullopt;
    }
    return ListedFile{relative, resolved};
}

}  // namespace

std::vector<ListedFile> Listing::list(const fs::path& folder) {
    std::vector<ListedFile> files;
    std::error_code error;
    // The root is resolved too, so it compares with resolved file paths.
    auto root = fs::canonical(folder, error);
    if (error) {
        foundation::logError("cannot list cloud folder " + folder.native(), error.message());
        return files;
    }
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    if (error) {
        foundation::logError("cannot list cloud folder " + root.native(), error.message());
        return files;
    }
    // increment(error) reports errors instead of throwing them.
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) {
            foundation::logError("cloud listing stopped early in " + root.native(),
                                 error.message());
            break;
        }
        const auto& entry = *it;
        if (isHidden(entry.path())) {
            // A hidden folder's contents are not walked.
            it.disable_recursion_pending();
            continue;
        }
        // symlink_status sees a link itself rather than its target. On an error the type is
        // neither a link, a file nor a folder, so the entry is skipped as not a regular file.
        auto type = entry.symlink_status(error).type();
        if (type == fs::file_type::symlink) {
            skip(entry.path(), "a link");
        } else if (type == fs::file_type::regular) {
            if (auto file = listedFile(root, entry.path()))
                files.push_back(std::move(*file));
        } else if (type != fs::file_type::directory) {
            skip(entry.path(), "not a regular file");
        }
    }
    // The walk's order is unspecified, so sorting gives a stable order.
    std::sort(files.begin(), files.end(), [](const ListedFile& a, const ListedFile& b) {
        return a.relativePath < b.relativePath;
    });
    return files;
}

}  // namespace cloud
