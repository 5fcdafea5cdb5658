#pragma once
// Which files the previewer will open. Names that come from stored or synced memos are outside
// input: they are taken only as one plain name inside their own folder, and the previewer itself
// opens only a regular file that is not a link, so a planted link cannot show, or let markup
// overwrite, a file elsewhere.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace preview {

// `folder`/`name` when `name` is one plain name ("", ".", "..", a "/" or a NUL are refused) and
// the result, links followed, is still inside `folder`. Nothing when refused, with the reason in
// `why`.
std::optional<std::filesystem::path> fileInFolder(const std::filesystem::path& folder,
                                                  std::string_view name,
                                                  std::string* why = nullptr);

// Whether the previewer may open `path`: absolute, no "." or ".." component, and a regular file
// that is not itself a link. The reason for a refusal in `why`.
bool isOpenable(const std::filesystem::path& path, std::string* why = nullptr);

}  // namespace preview
