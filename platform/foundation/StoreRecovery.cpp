#include "platform/foundation/StoreRecovery.hpp"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/PageSalvage.hpp"
#include "platform/foundation/StoredKind.hpp"

namespace foundation {

namespace fs = std::filesystem;

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    return {statement, sqlite3_finalize};
}

// A file a recovered row names goes with it; the damaged store's copy stays where it is.
void bringFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    if (!fs::exists(from, error) || fs::exists(to, error))
        return;
    fs::create_directories(to.parent_path(), error);
    fs::create_hard_link(from, to, error);
    if (error)
        fs::copy_file(from, to, error);
    if (error)
        logError("Could not bring back the preference file " + from.string(), error.message());
}

// Copies what one reading of the damaged table reaches; true when it read to the end. Every
// column is copied as it is, so values keep their bytes and their types.
bool copyRows(sqlite3* damaged, const char* read, sqlite3_stmt* write, std::size_t columns,
              std::size_t& copied, const std::function<void(sqlite3_stmt*)>& alongside) {
    Statement reading = prepare(damaged, read);
    if (!reading)  // a store older than the table has nothing more to give
        return std::strstr(sqlite3_errmsg(damaged), "no such table") != nullptr;
    if (!write)
        return false;
    int rc;
    while ((rc = sqlite3_step(reading.get())) == SQLITE_ROW) {
        for (std::size_t c = 0; c < columns; ++c) {
            sqlite3_bind_value(write, static_cast<int>(c + 1),
                               sqlite3_column_value(reading.get(), static_cast<int>(c)));
        }
        if (sqlite3_step(write) == SQLITE_DONE && sqlite3_changes(sqlite3_db_handle(write)) > 0) {
            ++copied;
            if (alongside)
                alongside(reading.get());
        }
        sqlite3_reset(write);
        sqlite3_clear_bindings(write);
    }
    return rc == SQLITE_DONE;
}

bool isNull(sqlite3_stmt* row, int from, int to) {
    for (int c = from; c < to; ++c) {
        if (sqlite3_column_type(row, c) != SQLITE_NULL)
            return false;
    }
    return true;
}

// A row of the elements table: its identity (kept as NULL), key, position and bytes.
bool isElementRow(sqlite3_stmt* row) {
    return sqlite3_column_type(row, 0) == SQLITE_NULL &&
           sqlite3_column_type(row, 1) == SQLITE_TEXT &&
           sqlite3_column_type(row, 2) == SQLITE_INTEGER &&
           sqlite3_column_type(row, 3) != SQLITE_NULL && isNull(row, 4, PageSalvage::kColumns);
}

// A row of the values table: key, kind and value.
bool isValueRow(sqlite3_stmt* row) {
    return sqlite3_column_type(row, 0) == SQLITE_TEXT &&
           sqlite3_column_type(row, 1) == SQLITE_INTEGER && isNull(row, 3, PageSalvage::kColumns);
}

// Binds the row's columns from `first` on and stores them; true when that added a row.
bool copyColumns(sqlite3_stmt* row, int first, sqlite3_stmt* write) {
    for (int c = 0; c < 3; ++c)
        sqlite3_bind_value(write, c + 1, sqlite3_column_value(row, first + c));
    bool added =
        sqlite3_step(write) == SQLITE_DONE && sqlite3_changes(sqlite3_db_handle(write)) > 0;
    sqlite3_reset(write);
    sqlite3_clear_bindings(write);
    return added;
}

}  // namespace

RecoveredRows recoverStore(const fs::path& damaged, const fs::path& damagedValues, sqlite3* into,
                           const fs::path& intoValues) {
    RecoveredRows recovered;
    sqlite3* source = nullptr;
    if (sqlite3_open_v2(damaged.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        logError("Could not read the damaged preferences store", sqlite3_errmsg(source));
        sqlite3_close_v2(source);
        return recovered;
    }
    std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> closing(source, sqlite3_close_v2);
    if (sqlite3_exec(into, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return recovered;
    Statement value =
        prepare(into, "INSERT OR IGNORE INTO preferences(key, kind, value) VALUES (?1, ?2, ?3)");
    Statement element =
        prepare(into, "INSERT OR IGNORE INTO elements(key, position, bytes) VALUES (?1, ?2, ?3)");
    auto bringNamedFile = [&](sqlite3_stmt* row) {
        int kind = sqlite3_column_int(row, 1);
        if (!(kind & stored::kInFile) || (kind & stored::kElements))
            return;
        auto* name = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
        if (name && *name && fs::path(name).filename() == name)
            bringFile(damagedValues / name, intoValues / name);
    };
    std::size_t copied = 0;
    bool valuesWhole = copyRows(source, "SELECT key, kind, value FROM preferences", value.get(), 3,
                                copied, bringNamedFile);
    if (!valuesWhole) {
        copyRows(source, "SELECT key, kind, value FROM preferences ORDER BY rowid DESC",
                 value.get(), 3, copied, bringNamedFile);
    }
    // Read in the table's own order, the rows an index would lead to are reached even when a
    // page of the index is the damaged one.
    bool elementsWhole =
        copyRows(source, "SELECT key, position, bytes FROM elements", element.get(), 3, copied, {});
    if (!elementsWhole) {
        bool hasRowIds = prepare(source, "SELECT rowid FROM elements LIMIT 0") != nullptr;
        copyRows(source,
                 hasRowIds ? "SELECT key, position, bytes FROM elements ORDER BY rowid DESC"
                           : "SELECT key, position, bytes FROM elements "
                             "ORDER BY key DESC, position DESC",
                 element.get(), 3, copied, {});
    }
    if (!(valuesWhole && elementsWhole) && value && element) {
        // Past the damage: every page SQLite can still decode on its own.
        PageSalvage::Outcome salvage = PageSalvage::read(damaged, [&](sqlite3_stmt* row) {
            if (isElementRow(row)) {
                copied += copyColumns(row, 1, element.get());
            } else if (isValueRow(row) && copyColumns(row, 0, value.get())) {
                ++copied;
                bringNamedFile(row);
            }
        });
        if (!salvage.problem.empty())
            logError("Could not read the damaged preferences store page by page", salvage.problem);
    }
    // Elements whose row of their key was lost still make up its array.
    std::string orphans =
        "INSERT OR IGNORE INTO preferences(key, kind, value) SELECT DISTINCT key, " +
        std::to_string(static_cast<int>(stored::Kind::Data) | stored::kElements) +
        ", NULL FROM elements";
    value.reset();
    element.reset();
    if (sqlite3_exec(into, orphans.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(into, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        logError("Could not store what was recovered of the damaged preferences store",
                 sqlite3_errmsg(into));
        sqlite3_exec(into, "ROLLBACK", nullptr, nullptr, nullptr);
        return recovered;
    }
    recovered.rows = copied;
    recovered.complete = valuesWhole && elementsWhole;
    return recovered;
}

}  // namespace foundation
