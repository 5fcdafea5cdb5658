/*
 * Keeps the shown store positions ascending and in step with single changes of the store, so a
 * search need not be rerun after each one.
 */
#include "Tallowmark/model/ShownMemos.hpp"

#include <algorithm>

namespace tallowmark {

void ShownMemos::showAll() {
    showsAll_ = true;
    // Swapping with an empty vector frees the capacity, which clear() would keep.
    std::vector<std::size_t>().swap(positions_);
}

void ShownMemos::show(std::vector<std::size_t> positions) {
    showsAll_ = false;
    positions_ = std::move(positions);
}

void ShownMemos::inserted(std::size_t position, bool shown) {
    if (showsAll_)
        return;
    // Every position from `at` on sits at or below the new memo and moves down by one; e.g.
    // {1,4,7} with a shown insertion at 4 becomes {1,4,5,8}.
    auto at = std::lower_bound(positions_.begin(), positions_.end(), position);
    for (auto below = at; below != positions_.end(); ++below)
        ++*below;
    if (shown)
        positions_.insert(at, position);
}

void ShownMemos::removed(std::size_t position) {
    if (showsAll_)
        return;
    auto at = std::lower_bound(positions_.begin(), positions_.end(), position);
    // The memo leaves the list if it was shown, then later positions close the gap: {1,4,7} less 4
    // gives {1,6}, and less 3 gives {1,3,6}.
    if (at != positions_.end() && *at == position)
        at = positions_.erase(at);
    for (auto below = at; below != positions_.end(); ++below)
        --*below;
}

void ShownMemos::replaced(std::size_t position, bool shown) {
    if (showsAll_)
        return;
    auto at = std::lower_bound(positions_.begin(), positions_.end(), position);
    // A replacement moves no other memo, so only whether this one position is shown can change.
    bool wasShown = at != positions_.end() && *at == position;
    if (shown && !wasShown)
        positions_.insert(at, position);
    else if (!shown && wasShown)
        positions_.erase(at);
}

std::optional<std::size_t> ShownMemos::indexOf(std::size_t position) const {
    if (showsAll_)
        return position < all_->size() ? std::optional(position) : std::nullopt;
    auto at = std::lower_bound(positions_.begin(), positions_.end(), position);
    if (at == positions_.end() || *at != position)
        return std::nullopt;
    return std::size_t(at - positions_.begin());
}

bool operator==(const ShownMemos& shown, const std::vector<MemoItem>& items) {
    return std::equal(shown.begin(), shown.end(), items.begin(), items.end());
}

bool operator==(const ShownMemos& shown, const MemoItems& items) {
    return std::equal(shown.begin(), shown.end(), items.begin(), items.end());
}

}  // namespace tallowmark
