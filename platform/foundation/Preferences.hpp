#pragma once
// The preferences store: values by key in SQLite under the data folder. Every set is one durable
// transaction. A store that cannot be opened or is corrupt is reported, moved aside and started
// afresh. Values of a quarter megabyte and more live in files of their own beside the database
// ("<name>.values/"), written whole before the row that names them.
//
// A deferred set hands the value to the store's writer thread and returns at once. Every read of
// the key, from any thread, returns the newest value set; a later set of the same key replaces one
// still waiting. flush() returns once everything handed over is durable; closing the store (its
// destructor) writes whatever is still waiting first.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace foundation {

class Preferences {
  public:
    static Preferences& standard();       // $XDG_DATA_HOME/tallowmark/preferences.sqlite3
    static void resetStandardForTests();  // reopens at the current data folder
    static void flushAll();               // the standard store's flush(); call before exit

    // A store in the given file; standard() is the one the system uses.
    explicit Preferences(const std::filesystem::path& file);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    std::optional<std::string> data(const std::string& key) const;
    void setData(const std::string& key, const std::string& bytes);
    // Deferred sets. A producer runs once, on the writer thread or on the first thread that reads
    // the key meanwhile, so it must only use what it owns and never set or flush this store.
    void setDataLater(const std::string& key, std::string bytes);
    void setDataLater(const std::string& key, std::function<std::string()> produce);
    void flush();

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
