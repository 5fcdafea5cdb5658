#pragma once
// What can still be read of a preferences store SQLite reports as damaged, copied into the fresh
// store that replaces it: every row SQLite reaches reading each table from its start, and again
// from its end (which reaches the rows past a damaged page), and the value files those rows name.
// The damaged store itself is only read.

#include <sqlite3.h>

#include <cstddef>
#include <filesystem>

namespace foundation {

struct RecoveredRows {
    std::size_t rows = 0;   // values and array elements copied
    bool complete = false;  // both tables were read to their end
};

// Copies into `into` (an open, empty store) in one transaction; the files the copied rows name
// are linked (or copied) from `damagedValues` into `intoValues`.
RecoveredRows recoverStore(const std::filesystem::path& damaged,
                           const std::filesystem::path& damagedValues, sqlite3* into,
                           const std::filesystem::path& intoValues);

}  // namespace foundation
