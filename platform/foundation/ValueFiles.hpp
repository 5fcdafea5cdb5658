#pragma once
// Large preference values kept as files of their own beside the database, one file per written
// generation: "<hex of key>.<generation>". A file is only ever written whole under a new name, so
// the database row that names it never sees a torn or newer value. A file goes only once a newer
// row of its key is committed and the file was read or is no longer named: a file that no row
// names may be the only copy of a value whose database was lost, so it is never swept away.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace foundation {

class ValueFiles {
  public:
    explicit ValueFiles(std::filesystem::path folder);

    // Keys whose file names would grow too long stay in the database.
    static bool canHold(const std::string& key);

    const std::filesystem::path& folder() const { return folder_; }

    // Writes the bytes durably under a fresh name for the key and returns that name.
    std::optional<std::string> write(const std::string& key, const std::string& bytes,
                                     std::string& why);
    std::optional<std::string> read(const std::string& name) const;
    // Removes what interrupted writes of the key left behind (never a finished file).
    void removeHalfWritten(const std::string& key) const;
    // True once the file is gone (also when it was not there).
    bool remove(const std::string& name) const;

  private:
    std::filesystem::path folder_;
    std::uint64_t lastGeneration_ = 0;
};

}  // namespace foundation
