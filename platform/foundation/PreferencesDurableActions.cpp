/*
 * Keeps, per key, actions until the changes handed over before each was filed are durable.
 * keepUntilDurable files against the handed-over count, stored and neverStored raise the durable
 * count, and hasDue and takeDue compare each waiting target with it.
 */
#include "platform/foundation/PreferencesDurableActions.hpp"

#include <algorithm>
#include <iterator>

namespace foundation {

void PreferencesDurableActions::neverStored(const std::string& key, std::uint64_t upTo) {
    // Actions waiting only for changes up to upTo are erased unrun, and raising the durable count
    // lets later waiters count the dropped changes as done.
    auto [first, last] = waiting_.equal_range(key);
    for (auto it = first; it != last;)
        it = it->second.first <= upTo ? waiting_.erase(it) : std::next(it);
    durable_[key] = std::max(durable_[key], upTo);
    neverStored_[key] = std::max(neverStored_[key], upTo);
}

bool PreferencesDurableActions::hasDue(const std::string& key) const {
    auto [first, last] = waiting_.equal_range(key);
    auto stored = durable_.find(key);
    return std::any_of(first, last, [&](const auto& entry) {
        return stored != durable_.end() && stored->second >= entry.second.first;
    });
}

std::vector<std::function<void()>> PreferencesDurableActions::takeDue() {
    std::vector<std::function<void()>> due;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        auto stored = durable_.find(it->first);
        if (stored != durable_.end() && stored->second >= it->second.first) {
            due.push_back(std::move(it->second.second));
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
    return due;
}

std::function<void()> PreferencesDurableActions::keepUntilDurable(const std::string& key,
                                                                  std::function<void()> action) {
    std::uint64_t target = handedOver_[key];
    // With three changes handed over and neverStored up to 3, the action is discarded; a key with
    // nothing handed over has target 0 and runs at once.
    if (target > 0 && neverStored_[key] >= target)
        return {};
    if (durable_[key] >= target)
        return action;
    waiting_.emplace(key, std::make_pair(target, std::move(action)));
    return {};
}

}  // namespace foundation
