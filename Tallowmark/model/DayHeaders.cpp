/*
 * Finds the memos that open a new local day and keeps that list current. forEachHeader walks the
 * memos once, comparing the local day numbers of neighbours; both dayHeaders overloads and rebuild
 * are built on it. DayHeaderList writes the header ids into a vector the caller owns and keeps a
 * parallel vector of ascending positions; the two must always stay the same length. Single-memo
 * updates shift positions and then recheck, through refresh, only the changed memo and the one
 * after it. The batch insert remaps every position and merges the rechecked ones in a single pass.
 */
#include "Tallowmark/model/DayHeaders.hpp"

#include <algorithm>
#include <utility>

#include "platform/foundation/Calendar.hpp"

namespace tallowmark {

namespace {

// Two dates give the same "yyyy/MM/dd" text exactly when they fall on the same local day, so
// the local day number stands in for formatting every memo's date on each save.
template <typename Memos, typename Visit>
void forEachHeader(const Memos& items, Visit visit) {
    if (items.empty())
        return;
    auto calendar = foundation::Calendar::current();
    // The starting value is never compared, because the first memo always becomes a header.
    long long lastDay = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        long long day = calendar.localDayNumber(items[i].createDate);
        // Only the memo just before counts. For example, day numbers 10, 10, 11, 10 give headers
        // at 0, 2 and 3.
        if (i > 0 && day == lastDay)
            continue;
        visit(i);
        lastDay = day;
    }
}

}  // namespace

namespace {

template <typename Memos>
std::vector<std::string> headerIds(const Memos& items) {
    std::vector<std::string> headers;
    forEachHeader(items, [&](std::size_t i) { headers.push_back(items[i].id.uuidString()); });
    return headers;
}

}  // namespace

std::vector<std::string> dayHeaders(const std::vector<MemoItem>& items) {
    return headerIds(items);
}

std::vector<std::string> dayHeaders(const MemoItems& items) {
    return headerIds(items);
}

void DayHeaderList::rebuild(const MemoItems& items) {
    ids_.clear();
    positions_.clear();
    forEachHeader(items, [&](std::size_t i) {
        ids_.push_back(items[i].id.uuidString());
        positions_.push_back(i);
    });
}

void DayHeaderList::inserted(const MemoItems& items, std::size_t index) {
    // Positions are shifted first so they match the items after the insert. The memo pushed to
    // index + 1 is rechecked because its predecessor is now the new memo.
    shiftFrom(index, true);
    refresh(items, index);
    refresh(items, index + 1);
}

void DayHeaderList::removed(const MemoItems& items, std::size_t index) {
    auto at = std::lower_bound(positions_.begin(), positions_.end(), index);
    // The removed memo's own header is erased before the shift. Every remaining position at or
    // after index is then greater than index, so the shift down cannot go below zero.
    if (at != positions_.end() && *at == index) {
        ids_.erase(ids_.begin() + (at - positions_.begin()));
        positions_.erase(at);
    }
    shiftFrom(index, false);
    // The memo that moved into index has a new predecessor; the memos before index are unchanged.
    refresh(items, index);
}

void DayHeaderList::replaced(const MemoItems& items, std::size_t index) {
    refresh(items, index);
    refresh(items, index + 1);
}

void DayHeaderList::inserted(const MemoItems& items, const std::vector<std::size_t>& at) {
    // The positions the headers had before, moved past the memos inserted before them.
    std::size_t passed = 0;
    for (auto& position : positions_) {
        // at[passed] - passed is where that inserted memo falls among the old memos. With at = {1,
        // 3}, an old header at 2 passes both (1 <= 2, then 2 <= 2) and moves to 4.
        while (passed < at.size() && at[passed] - passed <= position)
            ++passed;
        position += passed;
    }
    // Whether each inserted memo and the memo after it open a day, in order.
    std::vector<std::pair<std::size_t, bool>> checked;
    for (std::size_t position : at) {
        for (std::size_t p : {position, position + 1}) {
            // Each position is checked once and `checked` stays ascending: neighbouring inserts
            // share a following memo, and positions past the end are dropped.
            if (p < items.size() && (checked.empty() || checked.back().first < p))
                checked.emplace_back(p, opensDay(items, p));
        }
    }
    // The headers and the checked positions merged in one pass.
    std::vector<std::string> ids;
    std::vector<std::size_t> positions;
    ids.reserve(ids_.size() + at.size());
    positions.reserve(ids.capacity());
    std::size_t kept = 0;
    for (const auto& [position, opens] : checked) {
        // Headers before the checked position are carried over. An old header at that exact
        // position is skipped, and the fresh decision replaces it.
        for (; kept < positions_.size() && positions_[kept] < position; ++kept) {
            ids.push_back(std::move(ids_[kept]));
            positions.push_back(positions_[kept]);
        }
        if (kept < positions_.size() && positions_[kept] == position)
            ++kept;
        if (opens) {
            ids.push_back(items[position].id.uuidString());
            positions.push_back(position);
        }
    }
    // Headers after the last checked position keep their already shifted positions.
    for (; kept < positions_.size(); ++kept) {
        ids.push_back(std::move(ids_[kept]));
        positions.push_back(positions_[kept]);
    }
    ids_ = std::move(ids);
    positions_ = std::move(positions);
}

bool DayHeaderList::isHeader(std::size_t position) const {
    return std::binary_search(positions_.begin(), positions_.end(), position);
}

bool DayHeaderList::opensDay(const MemoItems& items, std::size_t position) const {
    // The first memo always opens a day.
    if (position == 0)
        return true;
    auto calendar = foundation::Calendar::current();
    return calendar.localDayNumber(items[position].createDate) !=
           calendar.localDayNumber(items[position - 1].createDate);
}

void DayHeaderList::refresh(const MemoItems& items, std::size_t position) {
    if (position >= items.size())
        return;
    bool opensDay = this->opensDay(items, position);
    auto at = std::lower_bound(positions_.begin(), positions_.end(), position);
    // The id slot is found from the same offset, so ids_ and positions_ change together.
    auto slot = ids_.begin() + (at - positions_.begin());
    bool listed = at != positions_.end() && *at == position;
    // Four cases: a listed header gets its id rewritten, since a replaced memo may carry a new id;
    // a new header is inserted; a header that no longer opens a day is erased; otherwise nothing
    // changes.
    if (opensDay && listed) {
        *slot = items[position].id.uuidString();
    } else if (opensDay) {
        ids_.insert(slot, items[position].id.uuidString());
        positions_.insert(at, position);
    } else if (listed) {
        ids_.erase(slot);
        positions_.erase(at);
    }
}

// Positions at or after `position` move one memo down (`up`: after an insert) or up.
void DayHeaderList::shiftFrom(std::size_t position, bool up) {
    auto from = std::lower_bound(positions_.begin(), positions_.end(), position);
    for (auto it = from; it != positions_.end(); ++it)
        *it = up ? *it + 1 : *it - 1;
}

}  // namespace tallowmark
