#pragma once
// The composed texts of every memo side by side in one block, so that a search sweeps one run of
// bytes instead of visiting each memo where it lies in memory.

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

    // Positions, ascending, of the memos whose text contains `needle` (composed, not empty):
    // of all memos, or of those among `candidates` (ascending positions).
    std::vector<std::size_t> find(std::string_view needle) const;
    std::vector<std::size_t> find(std::string_view needle,
                                  const std::vector<std::size_t>& candidates) const;

  private:
    std::string_view textAt(std::size_t position) const;

    std::string texts_;
    std::vector<std::size_t> starts_;  // where each memo's text begins, and the end of the last
    bool built_ = false;
};

}  // namespace tallowmark
