#pragma once
// Paths that come from a synced folder or from synced data are outside input. These helpers accept
// only plain relative paths and keep every resolved path inside its folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cloud {

// A relative path whose components are all plain names: not absolute, no empty, "." or ".."
// component, no control character (C0, DEL or C1: NUL, ESC, newline, …).
// Nothing when refused, with the reason in `why` when given.
std::optional<std::filesystem::path> plainRelativePath(std::string_view text,
                                                       std::string* why = nullptr);

// True when `path` is `folder` itself or lies below it, both taken as written (lexically).
bool isWithin(const std::filesystem::path& folder, const std::filesystem::path& path);

// `folder`/`relative` after checking that the folders leading to it resolve (links followed)
// inside the resolved `folder`. With createFolders, missing intermediate folders are made first.
// The last component is not resolved: callers open it without following links.
std::optional<std::filesystem::path> confinedFile(const std::filesystem::path& folder,
                                                  const std::filesystem::path& relative,
                                                  bool createFolders);

}  // namespace cloud
