#pragma once
// The stored memos read straight from their rows, one row per memo, decoded on several threads
// while the rows are read and put where the store keeps them: no joined text of the collection
// and no second copy of its memos are ever made. A row that does not decode spoils nothing but
// itself: the rows are then read again one by one, and the row is handed back as it was.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"

namespace foundation {
class Preferences;
}

namespace tallowmark {

struct StoredMemos {
    // A row that is not one or more memos, with its index among the rows and its bytes.
    struct UnreadableRow {
        std::size_t index = 0;
        std::string bytes;
    };

    std::vector<MemoItem> oldestFirst;
    std::vector<UnreadableRow> unreadable;
    // A row held more than one memo: the indices of the rows are not those of the memos.
    bool rowsHoldSeveral = false;
};

// The memos of `key`, oldest first (the reverse of their stored order), with the room that
// MemoItems::capacityFor asks for when every row held one memo. Nothing when the collection is
// not kept one row per memo or cannot be read: reading it whole then decides.
std::optional<StoredMemos> readMemoRows(const foundation::Preferences& preferences,
                                        const std::string& key);

}  // namespace tallowmark
