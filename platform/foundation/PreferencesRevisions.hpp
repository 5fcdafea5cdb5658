#pragma once
// Per key of a preferences store, a number that changes with every change of its value made
// through the store. Safe from any thread.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace foundation {

class PreferencesRevisions {
  public:
    // Told after a change of the key is visible to reads, so that a reader who sees the new
    // revision also sees the new value.
    void changed(const std::string& key) {
        std::lock_guard lock(mutex_);
        ++revisions_[key];
    }

    std::uint64_t revision(const std::string& key) const {
        std::lock_guard lock(mutex_);
        auto found = revisions_.find(key);
        return found == revisions_.end() ? 0 : found->second;
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::uint64_t> revisions_;
};

}  // namespace foundation
