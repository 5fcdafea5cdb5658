#pragma once
// The stored memos read straight from their rows, one row per memo, decoded on several threads
// while the rows are read and put where the store keeps them: no joined text of the collection
// and no second copy of its memos are ever made.

#include <optional>
#include <string>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"

namespace foundation {
class Preferences;
}

namespace tallowmark {

// The memos of `key`, oldest first (the reverse of their stored order), with the room that
// MemoItems::capacityFor asks for. Nothing when the collection is not kept one row per memo,
// cannot be read, or any row is not one memo: reading it whole then decides.
std::optional<std::vector<MemoItem>> readMemoRows(const foundation::Preferences& preferences,
                                                  const std::string& key);

}  // namespace tallowmark
