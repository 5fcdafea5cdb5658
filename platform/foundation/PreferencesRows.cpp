/*
 * Reads a key's row through the database's shared prepared `select` and rebuilds its value from
 * wherever the row's flags point: the element rows, a file named in the row, the integer column,
 * the inline value column, or, when that column is null, a direct blob read of the row. Both
 * `value` and `row` bind the key, step once, then reset and clear the bindings so the next caller
 * finds the statement ready. The key is bound with SQLITE_STATIC, so SQLite does not copy it and
 * the string must stay alive until the reset.
 */
#include "platform/foundation/PreferencesRows.hpp"

#include <utility>

#include "platform/foundation/Log.hpp"

namespace foundation {

using stored::kElements;
using stored::Kind;
using stored::kInFile;

PreferencesRows::PreferencesRows(PreferencesDatabase& database) : database_(database) {}

std::optional<PreferenceValue> PreferencesRows::value(const std::string& key,
                                                      std::string& problem) const {
    if (!database_.select)
        return std::nullopt;
    sqlite3_bind_text(database_.select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    std::optional<PreferenceValue> value;
    int rc = sqlite3_step(database_.select);
    if (rc == SQLITE_ROW) {
        int stored = sqlite3_column_int(database_.select, 0);
        // Masking off the file and element flags leaves the kind alone; the flags themselves are
        // tested on `stored` below.
        PreferenceValue v{static_cast<Kind>(stored & ~(kInFile | kElements)), {}, 0};
        // Elements are tested before the file flag, so a row carrying both is read from its
        // elements; `row` likewise records a file name only when kElements is clear.
        if (stored & kElements) {
            if (database_.elements->readJoined(key, v.bytes, problem))
                value = std::move(v);
        } else if (stored & kInFile) {
            value = readFile(database_.select, problem);
        } else if (v.kind == Kind::Integer) {
            v.number = sqlite3_column_int64(database_.select, 3);
            value = std::move(v);
        } else if (sqlite3_column_type(database_.select, 3) != SQLITE_NULL) {
            auto* bytes = static_cast<const char*>(sqlite3_column_blob(database_.select, 3));
            // A zero-length blob can come back as a null pointer; the empty-string fallback with
            // length 0 then yields an empty value.
            v.bytes.assign(bytes ? bytes : "", sqlite3_column_bytes(database_.select, 3));
            value = std::move(v);
        } else if (readLarge(sqlite3_column_int64(database_.select, 1),
                             sqlite3_column_int64(database_.select, 2), v.bytes, problem)) {
            value = std::move(v);
        }
    } else if (rc != SQLITE_DONE) {
        // SQLITE_DONE means no row: the result stays empty with no problem, so an absent key is
        // not logged.
        problem = sqlite3_errmsg(database_.db);
    }
    // The reset runs on every path, so an error or early result never leaves the shared statement
    // mid-step.
    sqlite3_reset(database_.select);
    sqlite3_clear_bindings(database_.select);
    if (!problem.empty())
        logError("Could not read preference \"" + key + "\"", problem);
    return value;
}

std::optional<PreferenceValue> PreferencesRows::readFile(sqlite3_stmt* row,
                                                         std::string& problem) const {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 3));
    std::string name = text ? text : "";
    std::optional<std::string> bytes;
    // With no file store, `bytes` stays empty and the value is reported as missing, just like an
    // unreadable file.
    if (database_.files)
        bytes = database_.files->read(name);
    if (!bytes) {
        problem = "its file " + name + " is missing or unreadable";
        return std::nullopt;
    }
    // Only kInFile is masked here, because `value` sends element rows elsewhere before reaching
    // this.
    return PreferenceValue{static_cast<Kind>(sqlite3_column_int(row, 0) & ~kInFile),
                           std::move(*bytes)};
}

bool PreferencesRows::readLarge(sqlite3_int64 rowid, sqlite3_int64 length, std::string& out,
                                std::string& problem) const {
    sqlite3_blob* blob = nullptr;
    // Flag 0 opens the blob read-only on the `value` column of the `preferences` table in `main`.
    int rc = sqlite3_blob_open(database_.db, "main", "preferences", "value", rowid, 0, &blob);
    if (rc == SQLITE_OK) {
        // Sizing the string first lets the read land directly in its buffer.
        out.resize(static_cast<std::size_t>(length));
        rc = sqlite3_blob_read(blob, out.data(), static_cast<int>(length), 0);
    }
    // SQLite treats closing a null handle as a no-op, so this single close serves both the failed
    // and the successful open.
    sqlite3_blob_close(blob);
    if (rc == SQLITE_OK)
        return true;
    problem = sqlite3_errmsg(database_.db);
    return false;
}

// Reports only presence, the stored flags, and the file name of a file-backed, non-element row,
// without reading the value.
PreferenceRow PreferencesRows::row(const std::string& key) const {
    PreferenceRow row;
    // With no statement prepared, the row comes back absent.
    if (!database_.select)
        return row;
    sqlite3_bind_text(database_.select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (sqlite3_step(database_.select) == SQLITE_ROW) {
        row.present = true;
        row.stored = sqlite3_column_int(database_.select, 0);
        if ((row.stored & kInFile) && !(row.stored & kElements)) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(database_.select, 3));
            row.fileName = text ? text : "";
        }
    }
    sqlite3_reset(database_.select);
    sqlite3_clear_bindings(database_.select);
    return row;
}

}  // namespace foundation
