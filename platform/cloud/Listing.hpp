#pragma once
// One listing of the files below a synced folder, made in the background and reported on the main
// thread. Only regular files reached without following links are listed, each under the path
// relative to the resolved folder; links, special files and anything that would leave the folder
// are skipped with a message. Hidden names (a sync tool's own state and temporary files, ours
// included) are skipped silently.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace cloud {

struct ListedFile {
    std::string relativePath;    // plain components joined by "/"
    std::filesystem::path path;  // the resolved location
};

class Listing {
public:
    using Done = std::function<void(std::vector<ListedFile>)>;

    // Lists `folder` on the worker; `done` runs on the main thread, files in path order.
    static void start(std::filesystem::path folder, Done done);

    // The walk itself, on the calling thread.
    static std::vector<ListedFile> listNow(const std::filesystem::path& folder);
};

}  // namespace cloud
