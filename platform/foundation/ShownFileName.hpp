#pragma once
// What to call a stored file to the user: the name they gave it (one line, no slashes) with the
// file's extension when the name lacks it; the file's own name when they gave none.

#include <filesystem>
#include <string>

namespace foundation::paths {

std::string shownFileName(const std::string& given, const std::filesystem::path& file);

}  // namespace foundation::paths
