#pragma once
// Where a memo's stored files are: its pictures, video and thumbnail in its own folder under
// "Images", an imported file in "Files". Names come from stored or synced data, so a name that
// is not a single plain name inside its folder gives nothing.

#include <optional>
#include <string>

#include "Tallowmark/model/MemoItem.hpp"

namespace tallowmark {

std::optional<std::string> memoFolderFile(const MemoItem& memo, const std::string& name);
std::optional<std::string> importedFile(const std::string& name);

}  // namespace tallowmark
