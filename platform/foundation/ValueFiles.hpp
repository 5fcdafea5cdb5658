#pragma once
// Large preference values kept as files of their own beside the database, one file per written
// generation: "<hex of key>.<generation>". A file is only ever written whole under a new name, so
// the database row that names it never sees a torn or newer value; older generations go once a
// newer row is committed.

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
    // Removes every file of the key (finished or half-written) except `keep`.
    void removeAllBut(const std::string& key, const std::string& keep = {}) const;
    void remove(const std::string& name) const;

  private:
    std::filesystem::path folder_;
    std::uint64_t lastGeneration_ = 0;
};

}  // namespace foundation
