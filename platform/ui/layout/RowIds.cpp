#include "platform/ui/layout/RowIds.hpp"

#include <algorithm>

namespace ui {

const std::string& RowIds::operator[](std::size_t index) const {
    static const std::string none;
    return index < ids_.size() ? ids_[index] : none;
}

void RowIds::assign(std::vector<std::string> ids) {
    forgetIndex();
    ids_ = std::move(ids);
}

bool RowIds::assignIndexed(std::vector<std::string> ids) {
    assign(std::move(ids));
    makeIndex();
    return !repeats_;
}

void RowIds::insert(std::size_t index, std::string id) {
    index = std::min(index, ids_.size());
    std::vector<std::pair<std::size_t, std::string>> row;
    row.emplace_back(index, std::move(id));
    insert(std::move(row));
}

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
    std::vector<std::string> ids;
    ids.reserve(ids_.size() + rows.size());
    std::size_t kept = 0;
    for (auto& [at, id] : rows) {
        while (ids.size() < at && kept < ids_.size())
            ids.push_back(std::move(ids_[kept++]));
        ids.push_back(std::move(id));
    }
    std::size_t lastInserted = ids.size() - 1;
    while (kept < ids_.size())
        ids.push_back(std::move(ids_[kept++]));
    ids_ = std::move(ids);
    // Rows below the last one inserted are as far from the end as before.
    refreshDistances(lastInserted);
}

void RowIds::erase(std::size_t index) {
    if (index >= ids_.size())
        return;
    if (repeats_)
        forgetIndex();
    else if (indexed_)
        fromEnd_.erase(ids_[index]);
    ids_.erase(ids_.begin() + std::ptrdiff_t(index));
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
    for (std::size_t i = 0; i <= upTo && i < ids_.size(); ++i)
        fromEnd_[ids_[i]] = ids_.size() - 1 - i;
}

void RowIds::forgetIndex() {
    fromEnd_.clear();
    indexed_ = false;
    repeats_ = false;
}

void RowIds::makeIndex() const {
    fromEnd_.reserve(ids_.size());
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        if (!fromEnd_.emplace(ids_[i], ids_.size() - 1 - i).second)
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
    return ids_.size() - 1 - found->second;
}

}  // namespace ui
