#pragma once
// What an observable collection announces after each change of its elements, by id: one
// element inserted, removed or replaced, or everything replaced at once (reset). Lists showing
// the collection apply these to what they keep instead of starting over.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/Observable.hpp"

namespace foundation {

struct CollectionChange {
    enum class Kind { inserted, removed, replaced, reset };
    Kind kind = Kind::reset;
    std::string id;  // empty for reset
    // For an insertion: the element's position once inserted. Several insertions announced one
    // after another give the positions that inserting them in that order would give.
    std::size_t index = 0;
};

class CollectionChanges {
  public:
    // `changed` runs on the main thread after each change, in subscription order.
    [[nodiscard]] Subscription subscribe(std::function<void(const CollectionChange&)> changed) {
        auto key = nextKey_++;
        (*keys_)[key] = [] {};
        callbacks_[key] = std::move(changed);
        return Subscription(keys_, key);
    }

    void announce(const CollectionChange& change) {
        // A subscription ended (its key gone) takes its callback with it; one that ends while
        // this runs is skipped.
        for (auto it = callbacks_.begin(); it != callbacks_.end();) {
            if (!keys_->count(it->first)) {
                it = callbacks_.erase(it);
                continue;
            }
            auto callback = it->second;
            auto key = it->first;
            ++it;
            if (keys_->count(key))
                callback(change);
        }
    }

  private:
    std::shared_ptr<std::map<std::uint64_t, std::function<void()>>> keys_ =
        std::make_shared<std::map<std::uint64_t, std::function<void()>>>();
    std::map<std::uint64_t, std::function<void(const CollectionChange&)>> callbacks_;
    std::uint64_t nextKey_ = 1;
};

}  // namespace foundation
