/*
 * Merges queued writer work for one key and computes what a read should see before that work is
 * stored. append folds later work into earlier work. withChanges applies element changes to JSON
 * array text, splitting it with jsonArraySlices and joining it again with joinJsonArray.
 */
#include "platform/foundation/PendingWrites.hpp"

#include <algorithm>
#include <deque>
#include <string_view>

#include "platform/foundation/JsonArraySlices.hpp"

namespace foundation {

void PendingWork::append(PendingWork later) {
    // A later whole value drops the earlier changes too, since they came before it.
    if (later.whole) {
        whole = std::move(later.whole);
        wholeKind = later.wholeKind;
        changes = std::move(later.changes);
    } else if (changes.empty()) {
        // Taken whole: a deletion of many elements hands over a change for each.
        changes = std::move(later.changes);
    } else {
        changes.insert(changes.end(), std::make_move_iterator(later.changes.begin()),
                       std::make_move_iterator(later.changes.end()));
    }
    // Once any merged part asked for element form, the result keeps it.
    asElements = asElements || later.asElements;
}

std::optional<std::string> withChanges(std::optional<std::string> base,
                                       const std::vector<ElementChange>& changes) {
    if (changes.empty())
        return base;
    // The views point into base and into the changes, which both stay alive until joinJsonArray
    // has built the result.
    std::deque<std::string_view> elements;
    if (base) {
        auto slices = jsonArraySlices(*base);
        if (!slices)
            return base;
        elements.assign(slices->begin(), slices->end());
    }
    for (const ElementChange& change : changes) {
        std::size_t index = change.index;
        switch (change.op) {
            case ElementChange::Op::Insert:
                // An insert past the end appends, while replace and remove past the end do
                // nothing; e.g. on [a,b], removing index 5 leaves [a,b].
                index = std::min(index, elements.size());
                elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(index),
                                change.bytes);
                break;
            case ElementChange::Op::Replace:
                if (index < elements.size())
                    elements[index] = change.bytes;
                break;
            case ElementChange::Op::Remove:
                if (index < elements.size())
                    elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(index));
                break;
        }
    }
    return joinJsonArray(elements);
}

}  // namespace foundation
