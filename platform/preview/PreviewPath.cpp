/*
 * Checks paths before the previewer opens them. fileInFolder joins one name from outside input to
 * a folder only after refusing separators and dot names and confirming, with links resolved, that
 * the result stays inside the folder. isOpenable accepts only an absolute path with no dot
 * components whose own entry is a regular file. Both put the reason for a refusal in the optional
 * `why` string through refuse.
 */
#include "platform/preview/PreviewPath.hpp"

#include "platform/cloud/SafePath.hpp"

namespace preview {

namespace fs = std::filesystem;

namespace {

// `why` may be null, and then the reason is dropped; on success the string is left as it was.
void refuse(std::string* why, std::string reason) {
    if (why)
        *why = std::move(reason);
}

bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<fs::path> fileInFolder(const fs::path& folder, std::string_view name,
                                     std::string* why) {
    if (folder.empty()) {
        refuse(why, "no folder");
        return std::nullopt;
    }
    if (!isPlainName(name)) {
        refuse(why, "not a plain file name");
        return std::nullopt;
    }
    std::error_code error;
    // canonical needs the folder to exist, so a missing folder is refused here rather than later.
    fs::path realFolder = fs::canonical(folder, error);
    if (error) {
        refuse(why, "folder " + folder.native() + ": " + error.message());
        return std::nullopt;
    }
    fs::path file = folder / fs::path(std::string(name));
    // weakly_canonical resolves links along the part that exists, so the file itself need not
    // exist yet.
    fs::path realFile = fs::weakly_canonical(file, error);
    // The equality test catches a name that is a link back to the folder itself.
    if (error || !cloud::isWithin(realFolder, realFile) || realFile == realFolder) {
        refuse(why, "leads out of its folder");
        return std::nullopt;
    }
    // The joined path, not the resolved one, is returned, so isOpenable can still see and refuse a
    // link at the last component.
    return file;
}

bool isOpenable(const fs::path& path, std::string* why) {
    if (path.empty() || !path.is_absolute()) {
        refuse(why, "not an absolute path");
        return false;
    }
    // A trailing separator yields an empty component, which is refused along with the dot names.
    for (const auto& part : path.relative_path()) {
        if (part == "." || part == ".." || part.empty()) {
            refuse(why, "has a \".\" or \"..\" component");
            return false;
        }
    }
    std::error_code error;
    // symlink_status does not follow a link at the last component, so a link shows up as a symlink
    // instead of as its target.
    auto status = fs::symlink_status(path, error);
    if (error || status.type() == fs::file_type::not_found) {
        refuse(why, "no such file");
        return false;
    }
    if (status.type() == fs::file_type::symlink) {
        refuse(why, "is a link");
        return false;
    }
    if (status.type() != fs::file_type::regular) {
        refuse(why, "not a regular file");
        return false;
    }
    return true;
}

}  // namespace preview
