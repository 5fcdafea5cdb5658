#pragma once
// The documents folder, the recordings folder and the cleaner of recording names.

#include <string>

namespace tallowmark {

class Helper {
  public:
    static Helper& shared();

    // Computed on every call; the stored values below are kept but never read back.
    std::string rootPath() const;
    std::string audioSavePath() const;  // "AudioFiles", created when missing

    void setRootPath(const std::string& path) { storedRootPath_ = path; }
    void setAudioSavePath(const std::string& path) { storedAudioSavePath_ = path; }
    const std::string& currentDirectory() const { return currentDirectory_; }
    void setCurrentDirectory(const std::string& path) { currentDirectory_ = path; }

    // A single path component: separators and NUL become "-", names that would mean the folder
    // itself or its parent become "-", and the result is cut to 255 bytes at a whole character.
    static std::string validFileName(const std::string& name);

  private:
    Helper() = default;

    std::string storedRootPath_;
    std::string storedAudioSavePath_;
    std::string currentDirectory_;
};

}  // namespace tallowmark
