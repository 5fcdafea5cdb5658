#pragma once
// Reading and writing whole files in a folder that another program (a sync tool) also writes.
// Reads accept regular files only, never through a link, up to a size limit; copies take files
// of any size, a chunk at a time, and keep the holes of a sparse file. Writes go to a hidden
// temporary file beside the target, are flushed to disk and then moved into place, so a reader
// never sees a torn file and an interrupted write leaves nothing behind.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cloud {

// Files larger than this are not read into memory whole (copies have no limit).
inline constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t(1) << 30;

// Names of temporary files start with this; listings skip them.
inline constexpr const char* kTemporaryPrefix = ".tallowmark-";

std::optional<std::string> readRegularFile(const std::filesystem::path& path,
                                           std::string* error = nullptr,
                                           std::uintmax_t maxBytes = kMaxFileBytes);

// Replaces whatever is at `path` (a link there is replaced, not followed).
bool writeReplacing(const std::filesystem::path& path, const std::string& bytes,
                    std::string* error = nullptr);

enum class WriteResult { written, alreadyThere, failed };

// Moves the bytes into place only while nothing is at `path`; an existing file is never touched.
WriteResult writeIfMissing(const std::filesystem::path& path, const std::string& bytes,
                           std::string* error = nullptr);

// Copies move a file of any size through memory one chunk at a time, skipping its holes.
inline constexpr std::size_t kCopyChunkBytes = std::size_t(1) << 20;

// The same two writes with the bytes of the regular file `source` (never read through a link).
bool copyReplacing(const std::filesystem::path& source, const std::filesystem::path& path,
                   std::string* error = nullptr);
WriteResult copyIfMissing(const std::filesystem::path& source, const std::filesystem::path& path,
                          std::string* error = nullptr);

// Whether both are regular files (not links) holding the same bytes, compared chunk by chunk.
bool sameContents(const std::filesystem::path& a, const std::filesystem::path& b);
bool holdsBytes(const std::filesystem::path& path, std::string_view bytes);

// Tests: every write fails after this many bytes, as if the program had been stopped or the disk
// had filled up mid-copy; nothing (std::nullopt) turns it off again.
void failWritesAfterForTests(std::optional<std::size_t> bytes);

}  // namespace cloud
