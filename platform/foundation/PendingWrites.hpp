#pragma once
// The work a preferences store's writer has still to do for one key: a whole value to store
// first, when one was set, then changes of single elements of the array value, in order.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/StoredKind.hpp"

namespace foundation {

// One deferred whole value. Whoever needs the bytes first (writer or reader) runs the producer.
class PendingBytes {
  public:
    explicit PendingBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    explicit PendingBytes(std::function<std::string()> produce) : produce_(std::move(produce)) {}

    const std::string& bytes() {
        std::call_once(once_, [this] {
            if (produce_) {
                bytes_ = produce_();
                produce_ = nullptr;  // what it held is no longer needed
            }
        });
        return bytes_;
    }

  private:
    std::once_flag once_;
    std::function<std::string()> produce_;
    std::string bytes_;
};

struct ElementChange {
    enum class Op { Insert, Replace, Remove };
    Op op;
    std::size_t index;
    std::string bytes;  // the element, for inserts and replacements
};

struct PendingWork {
    std::shared_ptr<PendingBytes> whole;
    std::vector<ElementChange> changes;
    bool asElements = false;
    // What the whole value is; an integer's bytes are its decimal digits.
    stored::Kind wholeKind = stored::Kind::Data;

    // Work handed over after this one: a whole value supersedes everything before it.
    void append(PendingWork later);
    bool empty() const { return !whole && changes.empty() && !asElements; }
    // The changes a user made that this work still has to store: a whole value counts once.
    std::size_t changeCount() const { return (whole ? 1 : 0) + changes.size(); }
};

// The array `base` (absent counts as empty) with the changes made to it, as a read sees it before
// the writer stored them; a base that is no array is returned unchanged.
std::optional<std::string> withChanges(std::optional<std::string> base,
                                       const std::vector<ElementChange>& changes);

}  // namespace foundation
