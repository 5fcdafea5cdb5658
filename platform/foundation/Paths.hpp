#pragma once
// Where Tallowmark keeps its files: $XDG_DATA_HOME/tallowmark (default ~/.local/share/tallowmark),
// and what it can make again: $XDG_CACHE_HOME/tallowmark (default ~/.cache/tallowmark).

#include <filesystem>
#include <optional>
#include <string>

namespace foundation::paths {

std::filesystem::path dataDirectory();       // created when missing
std::filesystem::path documentsDirectory();  // dataDirectory()/Documents, created when missing
std::filesystem::path libraryDirectory();    // dataDirectory()/Library
std::filesystem::path cacheDirectory();      // not created here

// A single plain file name taken from stored or synced data: the last path component, refusing
// "", ".", "..", and names holding NUL. Returns nothing when refused.
std::optional<std::string> plainFileName(const std::string& stored);

// `name` resolved inside `folder`, refusing anything that leaves the folder after links resolve.
std::optional<std::filesystem::path> confinedPath(const std::filesystem::path& folder,
                                                  const std::string& name);

// Flushes the folder's entries to disk, so that a file just renamed into it survives a power cut;
// a failure is logged (the rename itself is in place either way).
void syncFolder(const std::filesystem::path& folder);

// Writes bytes to path atomically and durably: temporary file, fsync, rename, fsync of the folder.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes,
                         std::string* error = nullptr);
std::optional<std::string> readFile(const std::filesystem::path& path);

}  // namespace foundation::paths
