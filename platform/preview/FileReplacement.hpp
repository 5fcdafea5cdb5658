#pragma once
// A new version of a file made beside it and moved over it only when complete: a hidden
// temporary file in the same folder (same file system, same extension so that writers that go by
// the name pick the same format), flushed to disk and renamed over the old one. Until commit()
// the old file is untouched; a replacement that is dropped removes its temporary file.

#include <filesystem>
#include <string>

namespace preview {

class FileReplacement {
  public:
    // Creates the temporary file; check ok() before writing to path().
    explicit FileReplacement(const std::filesystem::path& target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool ok() const { return !temporary_.empty(); }
    const std::string& error() const { return error_; }
    const std::filesystem::path& path() const { return temporary_; }

    // Flushes the temporary file to disk and moves it over the target, keeping the target's
    // permissions. False (with error()) leaves the target as it was.
    bool commit();

  private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::string error_;
};

}  // namespace preview
