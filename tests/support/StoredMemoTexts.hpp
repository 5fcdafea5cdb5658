#pragma once

// The texts of the memos a program run left in its store under `root` (its XDG data home's
// parent, as ProgramProcess sets it up), sorted, read the way the next start reads them.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/Preferences.hpp"

namespace testsupport {

inline std::filesystem::path programStoreFile(const std::filesystem::path& root) {
    return root / "data/tallowmark/preferences.sqlite3";
}

inline std::vector<std::string> storedMemoTexts(const std::filesystem::path& root) {
    foundation::Preferences store(programStoreFile(root));
    auto items =
        tallowmark::decodeMemoItems(store.data(tallowmark::Memo::kStorageKey).value_or(""));
    std::vector<std::string> texts;
    for (const auto& memo : items.value_or(std::vector<tallowmark::MemoItem>{}))
        texts.push_back(memo.text);
    std::sort(texts.begin(), texts.end());
    return texts;
}

}  // namespace testsupport
