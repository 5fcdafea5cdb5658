#pragma once
// The composed texts of every memo side by side in one block, so that a search sweeps one run of
// bytes instead of visiting each memo where it lies in memory. Once built it follows the changes
// of the memos one by one, so a keystroke after a change costs no rebuild. The texts are kept
// oldest first, as the memos are in memory: a new memo's text is appended at the end.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Tallowmark/model/MemoItems.hpp"

namespace tallowmark {

class SearchIndex {
  public:
    bool isBuilt() const { return built_; }
    void build(const MemoItems& items);
    void clear();

    // The memos changed: `items` as they are after the change, `position` newest first. An index
    // not built stays so.
    void inserted(const MemoItems& items, std::size_t position);
    void replaced(const MemoItems& items, std::size_t position);
    void removed(std::size_t position);
    // Positions as they were before the removal, in any order.
    void removed(std::vector<std::size_t> positions);

    // Positions, ascending, of the memos whose text contains `needle` (composed, not empty):
    // of all memos, or of those among `candidates` (ascending positions).
    std::vector<std::size_t> find(std::string_view needle) const;
    std::vector<std::size_t> find(std::string_view needle,
                                  const std::vector<std::size_t>& candidates) const;

  private:
    bool follows(std::size_t position, std::size_t positions);
    std::size_t count() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    // Where the memo at a position (newest first) sits in the block (oldest first).
    std::size_t slotOf(std::size_t position) const { return count() - 1 - position; }
    std::string_view textAt(std::size_t slot) const;
    void shiftStarts(std::size_t fromSlot, std::ptrdiff_t by);

    std::string texts_;
    std::vector<std::size_t> starts_;  // where each memo's text begins, and the end of the last
    bool built_ = false;
};

}  // namespace tallowmark
