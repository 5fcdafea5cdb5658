/*
 * Copies one local file into the cloud documents folder, and names where a memo's media sit there.
 * mediaPaths picks a folder by memo type: types "2", "4" and "6" go to a per-memo folder under
 * Images, "3" to AudioFiles and "5" to Files. It drops any name that refusalOf rejects. run
 * resolves the name with confinedFile and skips the copy when the cloud file already matches by
 * size or by contents. Otherwise it replaces the cloud file with copyReplacing, and logs the
 * outcome once it gets past the checks.
 */
#include "Tallowmark/model/CloudUpload.hpp"

#include <system_error>

#include "platform/cloud/AtomicFile.hpp"
#include "platform/cloud/SafePath.hpp"
#include "platform/foundation/Log.hpp"

namespace tallowmark {

namespace fs = std::filesystem;

namespace {

// Why `name` is not a single plain name, or nothing when it is.
std::optional<std::string> refusalOf(const std::string& name) {
    std::string why;
    // plainRelativePath fills `why` when it refuses a name; a name that passes may still hold
    // slashes, which the next check rejects.
    if (!cloud::plainRelativePath(name, &why))
        return why;
    if (name.find('/') != std::string::npos)
        return "it names a folder too";
    return std::nullopt;
}

std::string lastComponent(const std::string& path) {
    auto slash = path.rfind('/');
    // For example "/tmp/rec/Rec 1.m4a" gives "Rec 1.m4a"; a name with no slash comes back whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void reportSaved(const fs::path& cloudPath, bool saved) {
    foundation::logInfo(
        std::string(saved ? "iCloud overwriting/creat OK " : "iCloud overwriting/creat failed ") +
        cloudPath.native());
}

}  // namespace

std::vector<std::string> CloudUpload::mediaPaths(const MemoItem& memo) {
    auto id = memo.id.uuidString();
    std::string folder;
    std::vector<std::string> names;
    if (memo.type == "2" || memo.type == "4" || memo.type == "6") {
        folder = "Images/" + id;
        names.push_back(memo.fileName);
        // Type "4" also sends the first entry of `image`, into the same per-memo folder.
        if (memo.type == "4" && !memo.image.empty())
            names.push_back(memo.image.front());
    } else if (memo.type == "3") {
        // A recording's stored name is its full path from the machine that made it.
        folder = "AudioFiles";
        // With a stored name of "/x/y/Rec 1.m4a", the path becomes "AudioFiles/Rec 1.m4a".
        names.push_back(lastComponent(memo.fileName));
    } else if (memo.type == "5") {
        folder = "Files";
        names.push_back(memo.fileName);
    }
    std::vector<std::string> paths;
    for (const auto& name : names) {
        // A memo of any other type has no names, and the result is empty; an empty name is dropped
        // without a message.
        if (name.empty())
            continue;
        if (auto why = refusalOf(name)) {
            foundation::logError("cloud upload skipped for memo " + id,
                                 "its file name \"" + name + "\" is refused: " + *why);
            continue;
        }
        paths.push_back(folder + "/" + name);
    }
    return paths;
}

namespace {

bool sameSize(const fs::path& a, const fs::path& b) {
    std::error_code error;
    // A missing cloud copy, or one that is not a regular file, never counts as the same.
    if (fs::symlink_status(b, error).type() != fs::file_type::regular)
        return false;
    auto size = fs::file_size(a, error);
    // The same error_code is reused, so it is checked after each size read; both reads must
    // succeed and the sizes match.
    return !error && fs::file_size(b, error) == size && !error;
}

}  // namespace

bool CloudUpload::run(const fs::path& localPath, const fs::path& documents, const std::string& name,
                      Same same) {
    std::error_code status;
    // Only a missing local file stops here; other status errors go on to the comparison and the
    // copy.
    if (fs::symlink_status(localPath, status).type() == fs::file_type::not_found)
        return false;
    auto cloudPath = cloud::confinedFile(documents, name, true);
    if (!cloudPath)
        return false;
    bool unchanged = same == Same::size ? sameSize(localPath, *cloudPath)
                                        : cloud::sameContents(localPath, *cloudPath);
    if (unchanged) {
        // A matching cloud copy is reported as a successful save, and nothing is written.
        reportSaved(*cloudPath, true);
        return true;
    }
    std::string error;
    bool saved = cloud::copyReplacing(localPath, *cloudPath, &error);
    if (!saved)
        foundation::logError("cloud upload of " + localPath.native() + " failed", error);
    reportSaved(*cloudPath, saved);
    return saved;
}

}  // namespace tallowmark
