/*
 * Tracks open swipe rows by address in a set, and posts kChangedNotice only when the set turns
 * from empty to non-empty or back.
 */
#include "Tallowmark/swipe/OpenSwipeRows.hpp"

#include <set>

#include "platform/foundation/NotificationCenter.hpp"

namespace tallowmark::openSwipeRows {
namespace {

// Main thread only, like the rows themselves.
std::set<const void*>& rows() {
    static std::set<const void*> open;
    return open;
}

void tellIfTurned(bool wasAny) {
    if (wasAny != any())
        foundation::NotificationCenter::defaultCenter().post(kChangedNotice);
}

}  // namespace

void opened(const void* row) {
    const bool wasAny = any();
    // Opening a row already in the set changes nothing and posts nothing; closing a row not in it
    // does the same.
    rows().insert(row);
    tellIfTurned(wasAny);
}

void closed(const void* row) {
    const bool wasAny = any();
    rows().erase(row);
    tellIfTurned(wasAny);
}

bool any() {
    return !rows().empty();
}

}  // namespace tallowmark::openSwipeRows
