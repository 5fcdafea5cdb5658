#pragma once
// The open database of a preferences store: its SQLite connection with the table of values, the
// statements every read and write uses, the rows of the values kept as elements, and the folder
// of the values kept in files of their own. Whoever uses it holds `mutex` around every use of the
// connection and of the files its rows name, and `writeMutex` around one write from its file
// through to its row.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/ElementRows.hpp"
#include "platform/foundation/ValueFiles.hpp"

namespace foundation {

enum class Opened { Yes, Corrupt, Failed };

class PreferencesDatabase {
  public:
    // Where the values kept in files of their own live, beside the database `file`.
    static std::filesystem::path valuesFolder(const std::filesystem::path& file);

    PreferencesDatabase() = default;
    ~PreferencesDatabase();  // close()
    PreferencesDatabase(const PreferencesDatabase&) = delete;
    PreferencesDatabase& operator=(const PreferencesDatabase&) = delete;

    // Opens `file` (":memory:" for a store in memory), creating its tables. Only damage SQLite
    // can see is corruption; anything else (a full disk, an I/O error, no permission, a lock, a
    // companion file that is not a regular one) says nothing about the bytes in the file.
    Opened open(const std::filesystem::path& file, std::string& why);
    void close();
    // Whether a database is open to write to.
    bool isOpen() const { return upsert != nullptr; }
    // SQLite's primary result code of the last call on the connection.
    int errorCode() const;
    bool exec(const char* sql, std::string& why);
    // A store whose large values moved out, or whose pages are of an older size, is rewritten
    // once: free pages go back to the file system. A failure (no room for the copy) only means
    // the store stays as large as it was.
    void reclaimFreePages();
    // Once the first large read is done the store's pages are read as they are needed, instead
    // of staying mapped (and resident) for the rest of the run.
    void releaseMapping();
    // Commits a change of nothing (the schema's user version, set to what it is), so that the
    // write-ahead log is started and synced, with the folder that names it.
    bool startLog(std::string& why);

    mutable std::mutex mutex;
    std::mutex writeMutex;
    sqlite3* db = nullptr;
    // The row of a key: its kind, row id, length, and its value unless that is large.
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;  // (key, kind, value)
    sqlite3_stmt* erase = nullptr;   // the row of a key
    std::unique_ptr<ElementRows> elements;
    std::optional<ValueFiles> files;  // none for a store in memory

  private:
    Opened failure() const;
    std::int64_t pragma(const char* name);
    bool prepare(const char* sql, sqlite3_stmt** statement, std::string& why);

    bool mapped_ = true;  // the store's pages are mapped until its first large read is done
};

}  // namespace foundation
