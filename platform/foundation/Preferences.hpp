#pragma once
// The preferences store: values by key in SQLite under the data folder. Every set is one durable
// transaction. A store that cannot be opened or is corrupt is reported, moved aside and started
// afresh.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace foundation {

class Preferences {
  public:
    static Preferences& standard();       // $XDG_DATA_HOME/tallowmark/preferences.sqlite3
    static void resetStandardForTests();  // reopens at the current data folder

    // A store in the given file; standard() is the one the system uses.
    explicit Preferences(const std::filesystem::path& file);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    std::optional<std::string> data(const std::string& key) const;
    void setData(const std::string& key, const std::string& bytes);

    std::optional<std::string> string(const std::string& key) const;
    void setString(const std::string& key, const std::string& value);

    std::optional<bool> boolean(const std::string& key) const;
    void setBoolean(const std::string& key, bool value);

    std::optional<std::int64_t> integer(const std::string& key) const;
    void setInteger(const std::string& key, std::int64_t value);

    void remove(const std::string& key);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace foundation
