#pragma once
// Names read from stored or synced data (a memo's picture names, its stored file name) name
// files inside one media folder. Only a single plain name is accepted, and the file it names must
// stay inside the folder after links are resolved.

#include <filesystem>
#include <optional>
#include <string>

namespace media {

// True for a single plain file name: not "", "." or "..", no "/" and no NUL.
bool isPlainName(const std::string& name);

// `folder`/`name` when `name` is a plain name and the path, with every link resolved, lies
// inside the resolved folder. A missing file is accepted (its folder is checked); an empty
// folder text is refused. Refusals are logged with the reason.
std::optional<std::filesystem::path> fileInFolder(const std::string& folder,
                                                  const std::string& name);

}  // namespace media
