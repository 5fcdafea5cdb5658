#pragma once
// A database is opened only when it and its companions (its write-ahead log, the log's index,
// its rollback journal) are regular files or absent: SQLite would wait for ever on a named pipe
// in their place, and a device or a folder is no store of ours.

#include <filesystem>
#include <string>

namespace foundation {

// Why the database at `file` must not be opened, or "" when it may.
std::string storeFilesProblem(const std::filesystem::path& file);

}  // namespace foundation
