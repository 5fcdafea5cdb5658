#include "Tallowmark/audio/AudioHelper.hpp"

#include <filesystem>
#include <system_error>

#include "Tallowmark/audio/Helper.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Paths.hpp"

namespace fs = std::filesystem;

namespace tallowmark {

namespace {

bool isSinglePlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// Anything already standing at the path counts as present.
std::string folderCreatedWhenMissing(const fs::path& folder) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(folder, error)))
        return folder.string();
    fs::create_directories(folder, error);
    if (error) {
        foundation::logError("Could not create " + folder.string(), error.message());
        return "";
    }
    return folder.string();
}

}  // namespace

AudioHelper& AudioHelper::shared() {
    static AudioHelper* instance = new AudioHelper();
    return *instance;
}

std::string AudioHelper::rootPath() const {
    return Helper::shared().rootPath();
}

std::string AudioHelper::imagePath(const std::string& name) const {
    if (!isSinglePlainName(name)) {
        foundation::logError("Refused picture folder name", name);
        return "";
    }
    auto images = fs::path(rootPath()) / "Images";
    if (folderCreatedWhenMissing(images).empty())
        return "";
    auto confined = foundation::paths::confinedPath(images, name);
    if (!confined) {
        foundation::logError("Refused picture folder outside Images", name);
        return "";
    }
    return folderCreatedWhenMissing(images / name);
}

std::string AudioHelper::filePath() const {
    return folderCreatedWhenMissing(fs::path(rootPath()) / "Files");
}

std::string AudioHelper::mp3Path() const {
    return Helper::shared().audioSavePath();
}

std::string AudioHelper::folderPath() const {
    return folderCreatedWhenMissing(fs::path(rootPath()) / "Folders");
}

std::string AudioHelper::libraryPath() const {
    return foundation::paths::libraryDirectory().string() + "/Caches";
}

std::string AudioHelper::audioFilePath(const std::string& name) const {
    auto plain = foundation::paths::plainFileName(name);
    if (!plain) {
        foundation::logError("Refused recording name", name);
        return "";
    }
    auto source = fs::path(Helper::shared().audioSavePath()) / *plain;
    auto target = fs::path(libraryPath()) / *plain;
    std::error_code error;
    fs::copy_file(source, target, fs::copy_options::skip_existing, error);
    if (error)
        foundation::logError("Could not copy " + source.string(), error.message());
    return fs::exists(target, error) ? target.string() : source.string();
}

}  // namespace tallowmark
