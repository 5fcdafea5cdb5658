/*
 * Records in the retired_files table the value files no row names any more, and removes them
 * later. retire only adds a row inside the caller's transaction; removeAll, called after a commit
 * or once the store is found sound, deletes each file and then its record.
 */
#include "platform/foundation/PreferencesRetiredFiles.hpp"

#include <filesystem>
#include <vector>

#include "platform/foundation/Log.hpp"

namespace foundation {

namespace fs = std::filesystem;

PreferencesRetiredFiles::PreferencesRetiredFiles(PreferencesDatabase& database)
    : database_(database) {}

bool PreferencesRetiredFiles::retire(const std::string& name, std::string& why) {
    sqlite3_stmt* statement = nullptr;
    bool ok =
        sqlite3_prepare_v2(database_.db, "INSERT OR IGNORE INTO retired_files(name) VALUES (?1)",
                           -1, &statement, nullptr) == SQLITE_OK;
    if (ok) {
        // SQLITE_STATIC suffices: name outlives the step, and the statement is finalized before
        // return.
        sqlite3_bind_text(statement, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        ok = sqlite3_step(statement) == SQLITE_DONE;
    }
    if (!ok)
        why = sqlite3_errmsg(database_.db);
    sqlite3_finalize(statement);
    return ok;
}

void PreferencesRetiredFiles::removeAll() {
    // A store in memory has no value files.
    if (!database_.files)
        return;
    sqlite3_stmt* statement = nullptr;
    std::vector<std::string> names;
    if (sqlite3_prepare_v2(database_.db, "SELECT name FROM retired_files", -1, &statement,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            // Only a bare file name is taken; one with a folder part stays recorded and is never
            // removed.
            if (name && fs::path(name).filename() == name)
                names.emplace_back(name);
        }
    }
    sqlite3_finalize(statement);
    if (names.empty() ||
        sqlite3_prepare_v2(database_.db, "DELETE FROM retired_files WHERE name = ?1", -1,
                           &statement, nullptr) != SQLITE_OK) {
        // With no names, or a failed prepare, every record stays for a later call.
        return;
    }
    for (const std::string& name : names) {
        if (!database_.files->remove(name))
            continue;  // tried again at the next start
        sqlite3_bind_text(statement, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        if (sqlite3_step(statement) != SQLITE_DONE)
            logError("Could not clear the record of a removed preference file",
                     sqlite3_errmsg(database_.db));
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
}

}  // namespace foundation
