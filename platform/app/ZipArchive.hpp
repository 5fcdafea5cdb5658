#pragma once
// Zip archives of files, written with zlib's minizip: one entry per file named by its last path
// component (made unique within the archive), deflated at zlib's default level, stamped with the
// file's modification time and permissions, UTF-8 names, ZIP64 where sizes or offsets need it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace app {

// "a.jpg", "a.jpg", "A.jpg" → "a.jpg", "a 2.jpg", "A 3.jpg": each name made portable
// (portableEntryName), then unique without regard to case or Unicode normalisation.
std::vector<std::string> uniqueEntryNames(const std::vector<std::filesystem::path>& files);

struct ZipOutcome {
    enum class Status { written, cancelled, failed };
    Status status = Status::failed;
    std::string error;                 // what failed first, for the user and the log
    std::vector<std::string> skipped;  // files that could not be read (no entry made)
    std::uint64_t bytesRead = 0;
};

// Called between files, between chunks of large files and every 50 ms while waiting, with the
// bytes packed so far and the total; returning false stops the writing (the outcome is then
// "cancelled"). Smaller files are deflated ahead on up to four helper threads.
using ZipProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Writes the archive at `target` (created or replaced in place: callers that want an atomic
// result write to a temporary name). Only regular files are packed; one that cannot be opened or
// read makes no entry and the outcome fails, the other files are still packed. The file is
// flushed to disk before a "written" outcome.
ZipOutcome writeZipArchive(const std::vector<std::filesystem::path>& files,
                           const std::filesystem::path& target, const ZipProgress& progress = {});

}  // namespace app
