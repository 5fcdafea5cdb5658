#pragma once
// Per key of a preferences store: how many deferred changes were handed over, how many of them
// are durable, and the actions waiting for them to be. Not locked: its writer holds its own lock
// around every call.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace foundation {

class PreferencesDurableActions {
  public:
    // Counts one more change of the key handed over.
    void handedOver(const std::string& key) { ++handedOver_[key]; }
    // How many changes of the key were handed over so far.
    std::uint64_t handedOverSoFar(const std::string& key) { return handedOver_[key]; }
    // The key's changes handed over up to `upTo` are durable.
    void stored(const std::string& key, std::uint64_t upTo) { durable_[key] = upTo; }
    // The key's changes handed over up to `upTo` will never be stored (dropped or superseded):
    // what waited for them never runs, and what waits for later changes waits for those alone.
    void neverStored(const std::string& key, std::uint64_t upTo);
    // Whether an action of the key waits for changes that are durable now.
    bool hasDue(const std::string& key) const;
    // The actions whose changes are durable, no longer kept.
    std::vector<std::function<void()>> takeDue();
    // Keeps `action` until every change of the key handed over so far is durable. Returns it
    // when they already are, for the caller to run; nothing when it is kept, or when the last of
    // them will never be stored (it never runs then).
    std::function<void()> keepUntilDurable(const std::string& key, std::function<void()> action);

  private:
    std::map<std::string, std::uint64_t> handedOver_;
    std::map<std::string, std::uint64_t> durable_;
    // Per key: the last change handed over that will never be stored. An action asked for after
    // its key's last change was dropped must not take the drop for durability.
    std::map<std::string, std::uint64_t> neverStored_;
    std::multimap<std::string, std::pair<std::uint64_t, std::function<void()>>> waiting_;
};

}  // namespace foundation
