#include "Tallowmark/model/ShownMemos.hpp"

#include <algorithm>

namespace tallowmark {

void ShownMemos::showAll() {
    showsAll_ = true;
    std::vector<std::size_t>().swap(positions_);
}

void ShownMemos::show(std::vector<std::size_t> positions) {
    showsAll_ = false;
    positions_ = std::move(positions);
}

bool operator==(const ShownMemos& shown, const std::vector<MemoItem>& items) {
    return std::equal(shown.begin(), shown.end(), items.begin(), items.end());
}

bool operator==(const ShownMemos& shown, const MemoItems& items) {
    return std::equal(shown.begin(), shown.end(), items.begin(), items.end());
}

}  // namespace tallowmark
