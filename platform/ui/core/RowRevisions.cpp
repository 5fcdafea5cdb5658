/*
 * Counts announced changes per row id and mixes each count with a reset epoch; a reset bumps the
 * epoch and clears all counts.
 */
#include "platform/ui/core/RowRevisions.hpp"

#include "platform/ui/core/Node.hpp"

namespace ui {

RowRevisions::RowRevisions(foundation::CollectionChanges& changes)
    : subscription_(changes.subscribe([this](const auto& change) { apply(change); })) {}

std::uint64_t RowRevisions::of(const std::string& id) const {
    auto it = counters_.find(id);
    // An id with no recorded change counts as 0 under the current epoch.
    return mixIdentity(epoch_, it == counters_.end() ? 0 : it->second);
}

void RowRevisions::apply(const foundation::CollectionChange& change) {
    if (change.kind == foundation::CollectionChange::Kind::reset) {
        ++epoch_;
        counters_.clear();
        return;
    }
    ++counters_[change.id];
}

}  // namespace ui
