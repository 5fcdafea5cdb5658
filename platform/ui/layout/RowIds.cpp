#include "platform/ui/layout/RowIds.hpp"

#include <algorithm>

namespace ui {

const std::string& RowIds::operator[](std::size_t index) const {
    static const std::string none;
    return index < ids_.size() ? ids_[index] : none;
}

void RowIds::assign(std::vector<std::string> ids) {
    index_.clear();
    ids_ = std::move(ids);
}

void RowIds::insert(std::size_t index, std::string id) {
    index_.clear();
    ids_.insert(ids_.begin() + std::ptrdiff_t(std::min(index, ids_.size())), std::move(id));
}

void RowIds::insert(std::vector<std::pair<std::size_t, std::string>> rows) {
    index_.clear();
    std::vector<std::string> ids;
    ids.reserve(ids_.size() + rows.size());
    std::size_t kept = 0;
    for (auto& [at, id] : rows) {
        while (ids.size() < at && kept < ids_.size())
            ids.push_back(std::move(ids_[kept++]));
        ids.push_back(std::move(id));
    }
    while (kept < ids_.size())
        ids.push_back(std::move(ids_[kept++]));
    ids_ = std::move(ids);
}

void RowIds::erase(std::size_t index) {
    index_.clear();
    if (index < ids_.size())
        ids_.erase(ids_.begin() + std::ptrdiff_t(index));
}

std::optional<std::size_t> RowIds::find(const std::string& id) const {
    if (index_.empty() && !ids_.empty()) {
        index_.reserve(ids_.size());
        for (std::size_t i = 0; i < ids_.size(); ++i)
            index_.emplace(ids_[i], i);
    }
    auto found = index_.find(id);
    if (found == index_.end())
        return std::nullopt;
    return found->second;
}

}  // namespace ui
