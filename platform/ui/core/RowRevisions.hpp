#pragma once
// Revisions of a collection's rows by id, kept from the changes the collection announces: the
// `revisionAt` of a LazyVStack showing it. A replaced (or removed and inserted again) row gets a
// new revision; a reset gives every row a new one.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/foundation/CollectionChanges.hpp"

namespace ui {

class RowRevisions {
  public:
    explicit RowRevisions(foundation::CollectionChanges& changes);
    RowRevisions(const RowRevisions&) = delete;
    RowRevisions& operator=(const RowRevisions&) = delete;

    std::uint64_t of(const std::string& id) const;

  private:
    void apply(const foundation::CollectionChange& change);

    std::unordered_map<std::string, std::uint64_t> counters_;
    std::uint64_t epoch_ = 0;
    foundation::Subscription subscription_;
};

}  // namespace ui
