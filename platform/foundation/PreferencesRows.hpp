#pragma once
// The rows of a preferences store read: what the row of a key says, and the value it holds, kept
// in the row itself, in the rows of its elements, or in a file of its own. Called with the
// database's mutex held.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/PreferencesDatabase.hpp"
#include "platform/foundation/StoredKind.hpp"

namespace foundation {

struct PreferenceValue {
    stored::Kind kind;
    std::string bytes;
    std::int64_t number = 0;
};

// What the row of a key says before a write changes it.
struct PreferenceRow {
    bool present = false;
    int stored = 0;
    std::string fileName;
    bool elements() const { return present && (stored & stored::kElements); }
};

class PreferencesRows {
  public:
    explicit PreferencesRows(PreferencesDatabase& database);

    PreferenceRow row(const std::string& key) const;
    // The value as stored; none when there is none, or when it cannot be read (`problem` says
    // why, and is logged).
    std::optional<PreferenceValue> value(const std::string& key, std::string& problem) const;

  private:
    std::optional<PreferenceValue> readFile(sqlite3_stmt* row, std::string& problem) const;
    // Large values are read straight from the database pages into the result, without the copy
    // that a column value would first make.
    bool readLarge(sqlite3_int64 rowid, sqlite3_int64 length, std::string& out,
                   std::string& problem) const;

    PreferencesDatabase& database_;
};

}  // namespace foundation
