#pragma once
// One listing of the files below a synced folder. Callers run it on the cloud worker (one listing
// per pass) and report on the main thread. Only regular files reached without following links are
// listed, each under its path relative to the resolved folder; links, special files and anything
// that would leave the folder are skipped with a message. Hidden names (a sync tool's own state
// and temporary files, ours included) are skipped silently.

#include <filesystem>
#include <string>
#include <vector>

namespace cloud {

struct ListedFile {
    std::string relativePath;    // plain components joined by "/"
    std::filesystem::path path;  // the resolved location
};

class Listing {
  public:
    // The files below `folder`, in path order; walks on the calling thread.
    static std::vector<ListedFile> list(const std::filesystem::path& folder);
};

}  // namespace cloud
