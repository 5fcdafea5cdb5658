#include "Tallowmark/model/CloudUpload.hpp"

#include <system_error>

#include "Tallowmark/model/ChatDocument.hpp"
#include "platform/cloud/AtomicFile.hpp"
#include "platform/cloud/SafePath.hpp"
#include "platform/foundation/Log.hpp"

namespace tallowmark {

namespace fs = std::filesystem;

namespace {

// Why `name` is not a single plain name, or nothing when it is.
std::optional<std::string> refusalOf(const std::string& name) {
    std::string why;
    if (!cloud::plainRelativePath(name, &why))
        return why;
    if (name.find('/') != std::string::npos)
        return "it names a folder too";
    return std::nullopt;
}

std::string lastComponent(const std::string& path) {
    auto slash = path.rfind('/');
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
        if (memo.type == "4" && !memo.image.empty())
            names.push_back(memo.image.front());
    } else if (memo.type == "3") {
        // A recording's stored name is its full path from the machine that made it.
        folder = "AudioFiles";
        names.push_back(lastComponent(memo.fileName));
    } else if (memo.type == "5") {
        folder = "Files";
        names.push_back(memo.fileName);
    }
    std::vector<std::string> paths;
    for (const auto& name : names) {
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

bool CloudUpload::holdsSameBytes(const fs::path& path, const std::string& bytes) {
    std::error_code error;
    if (fs::symlink_status(path, error).type() != fs::file_type::regular)
        return false;
    if (fs::file_size(path, error) != bytes.size() || error)
        return false;
    return cloud::readRegularFile(path) == bytes;
}

std::optional<CloudUpload> CloudUpload::prepare(const fs::path& localPath,
                                                const fs::path& documents,
                                                const std::string& name) {
    std::error_code status;
    if (fs::symlink_status(localPath, status).type() == fs::file_type::not_found)
        return std::nullopt;
    std::string error;
    auto bytes = cloud::readRegularFile(localPath, &error);
    if (!bytes) {
        foundation::logError("cloud upload of " + localPath.native() + " skipped", error);
        return std::nullopt;
    }
    auto cloudPath = cloud::confinedFile(documents, name, true);
    if (!cloudPath)
        return std::nullopt;
    bool unchanged = holdsSameBytes(*cloudPath, *bytes);
    return CloudUpload{*cloudPath, std::move(*bytes), unchanged};
}

void CloudUpload::finish(std::optional<CloudUpload> prepared) {
    if (!prepared)
        return;
    if (prepared->unchanged)
        return reportSaved(prepared->cloudPath, true);
    auto document = std::make_shared<ChatDocument>(prepared->cloudPath);
    document->data = std::move(prepared->bytes);
    document->save([path = prepared->cloudPath](bool saved) { reportSaved(path, saved); });
}

}  // namespace tallowmark
