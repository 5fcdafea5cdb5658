#include "platform/ui/layout/RowIds.hpp"

#include <algorithm>
#include <iterator>

namespace ui {

const std::string& RowIds::operator[](std::size_t index) const {
    static const std::string none;
    return index < lastFirst_.size() ? lastFirst_[slotOf(index)] : none;
}

void RowIds::assign(std::vector<std::string> ids) {
    forgetIndex();
    std::reverse(ids.begin(), ids.end());
    lastFirst_ = std::move(ids);
}

bool RowIds::assignIndexed(std::vector<std::string> ids) {
    assign(std::move(ids));
    makeIndex();
    return !repeats_;
}

void RowIds::insert(std::size_t index, std::string id) {
    index = std::min(index, lastFirst_.size());
    std::vector<std::pair<std::size_t, std::string>> row;
    row.emplace_back(index, std::move(id));
    insert(std::move(row));
}

// The rows from the top down to the last one inserted are taken off the end of what is kept,
// merged with the new ones and put back; the rows below keep their slots.
void RowIds::insert(std::vector<std::pair<std::size_t, std::string>> rows) {
    if (rows.empty())
        return;
    if (indexed_ && !repeats_) {
        for (const auto& [at, id] : rows) {
            if (!fromEnd_.emplace(id, 0).second) {
                forgetIndex();
                break;
            }
        }
    } else {
        forgetIndex();
    }
    const std::size_t lastAt = rows.back().first;
    const std::size_t newRows = rows.size();
    const std::size_t above =
        std::min(lastFirst_.size(), lastAt + 1 > newRows ? lastAt + 1 - newRows : 0);
    std::vector<std::string> top;
    top.reserve(above + newRows);
    auto olderTop = lastFirst_.rbegin();
    std::size_t taken = 0;
    for (auto& [at, id] : rows) {
        for (; top.size() < at && taken < above; ++taken)
            top.push_back(std::move(*olderTop++));
        top.push_back(std::move(id));
    }
    for (; taken < above; ++taken)
        top.push_back(std::move(*olderTop++));
    lastFirst_.resize(lastFirst_.size() - above);
    lastFirst_.insert(lastFirst_.end(), std::make_move_iterator(top.rbegin()),
                      std::make_move_iterator(top.rend()));
    // Rows below the top put back are as far from the end as before.
    refreshDistances(top.size() - 1);
}

void RowIds::erase(std::size_t index) {
    if (index >= lastFirst_.size())
        return;
    const std::size_t slot = slotOf(index);
    if (repeats_)
        forgetIndex();
    else if (indexed_)
        fromEnd_.erase(lastFirst_[slot]);
    lastFirst_.erase(lastFirst_.begin() + std::ptrdiff_t(slot));
    if (index > 0)
        refreshDistances(index - 1);
}

// Sets the distances of the rows up to `upTo` (included), when the look-up is kept.
void RowIds::refreshDistances(std::size_t upTo) {
    if (!indexed_)
        return;
    if (repeats_) {
        forgetIndex();
        return;
    }
    for (std::size_t i = 0; i <= upTo && i < lastFirst_.size(); ++i)
        fromEnd_[lastFirst_[slotOf(i)]] = slotOf(i);
}

void RowIds::forgetIndex() {
    fromEnd_.clear();
    indexed_ = false;
    repeats_ = false;
}

// From the top down, so that a repeated id is found at its first row.
void RowIds::makeIndex() const {
    fromEnd_.reserve(lastFirst_.size());
    for (std::size_t slot = lastFirst_.size(); slot-- > 0;) {
        if (!fromEnd_.emplace(lastFirst_[slot], slot).second)
            repeats_ = true;
    }
    indexed_ = true;
}

std::optional<std::size_t> RowIds::find(const std::string& id) const {
    if (!indexed_)
        makeIndex();
    auto found = fromEnd_.find(id);
    if (found == fromEnd_.end())
        return std::nullopt;
    return lastFirst_.size() - 1 - found->second;
}

}  // namespace ui
