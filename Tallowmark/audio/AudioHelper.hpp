#pragma once
// The process-wide audio service: the one recorder, the one player, duration texts, the media
// folder paths and two pieces of shared view state.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tallowmark {

class AudioHelper {
  public:
    static AudioHelper& shared();

    // Media folders under the documents folder. Folder operations create their folder on first
    // use and give "" when that fails; a name that is not a single plain file name gives "".
    std::string rootPath() const;
    std::string imagePath(const std::string& name) const;  // "Images"/name
    std::string filePath() const;                          // "Files"
    std::string mp3Path() const;                           // "AudioFiles"
    std::string folderPath() const;                        // "Folders"
    std::string libraryPath() const;  // library folder + "/Caches", not created
    std::string audioFilePath(const std::string& name) const;  // a cached copy of a recording

    // Stored values that the getters above never read.
    void setRootPath(const std::string& path) { storedRootPath_ = path; }
    void setFilePath(const std::string& path) { storedFilePath_ = path; }
    void setMp3Path(const std::string& path) { storedMp3Path_ = path; }
    void setFolderPath(const std::string& path) { storedFolderPath_ = path; }
    void setLibraryPath(const std::string& path) { storedLibraryPath_ = path; }

  private:
    AudioHelper() = default;

    std::string storedRootPath_;
    std::string storedFilePath_;
    std::string storedMp3Path_;
    std::string storedFolderPath_;
    std::string storedLibraryPath_;
};

}  // namespace tallowmark
