#pragma once
// What a bulk share packs: the existing media files of the selected memos in selection order,
// and the combined text of the selected text, to-do and reminder memos.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"

namespace tallowmark {

struct BulkSharePlan {
    std::vector<std::filesystem::path> files;
    std::vector<std::string> pieces;
};

// `selection` holds identifier texts in the order they were selected; each picks the first memo
// of `items` whose identifier text contains it (an empty one picks nothing).
BulkSharePlan planBulkShare(const std::vector<MemoItem>& items,
                            const std::vector<std::string>& selection);

// Where a bulk share's files go: Images/zip/{fresh UUID}{extension}; nothing when the folder
// cannot be made.
std::optional<std::filesystem::path> freshExportPath(const std::string& extension);

}  // namespace tallowmark
