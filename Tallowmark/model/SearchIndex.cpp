/*
 * Keeps the text of each memo, in the form appendComposed gives it, in one string, with a table of
 * start offsets holding one entry more than there are memos, so slot k spans starts_[k] to
 * starts_[k + 1]. build fills it from a collection. inserted, replaced and removed patch it after
 * each change, shifting the later offsets, and a change at a position the index does not hold
 * drops it. find scans the whole string once and maps each hit back to a memo position.
 */
#include "Tallowmark/model/SearchIndex.hpp"

#include <algorithm>

#include "Tallowmark/model/TextSearch.hpp"

namespace tallowmark {

namespace {
std::string composed(std::string_view text) {
    std::string out;
    appendComposed(text, out);
    return out;
}
}  // namespace

// The index is cleared first so a rebuild never appends to stale text; the reservation uses the
// raw text sizes only as an estimate.
void SearchIndex::build(const MemoItems& items) {
    clear();
    std::size_t total = 0;
    for (const auto& item : items)
        total += item.text.size();
    texts_.reserve(total);
    starts_.reserve(items.size() + 1);
    // Walks from the last position down, so slot k holds position count() - 1 - k, the mapping
    // find reverses.
    for (std::size_t position = items.size(); position-- > 0;) {
        starts_.push_back(texts_.size());
        appendComposed(items[position].text, texts_);
    }
    starts_.push_back(texts_.size());
    built_ = true;
}

void SearchIndex::clear() {
    std::string().swap(texts_);
    std::vector<std::size_t>().swap(starts_);
    built_ = false;
}

// A change at a position the index does not hold drops it, to be built afresh when next asked.
bool SearchIndex::follows(std::size_t position, std::size_t positions) {
    // Only a built index is patched; an unbuilt one stays unbuilt and each patch does nothing.
    if (built_ && position >= positions)
        clear();
    return built_;
}

void SearchIndex::inserted(const MemoItems& items, std::size_t position) {
    // Called once the memo is in `items`; position may equal the old count for an append, hence
    // the bound count() + 1.
    if (!follows(position, count() + 1))
        return;
    // count() is still the old count, so this is the new memo's slot: with 3 memos, an append at
    // position 3 gets slot 0, at offset 0.
    const std::size_t slot = count() - position;
    const std::string text = composed(items[position].text);
    const std::size_t at = starts_[slot];
    texts_.insert(at, text);
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(slot), at);
    shiftStarts(slot + 1, static_cast<std::ptrdiff_t>(text.size()));
}

void SearchIndex::replaced(const MemoItems& items, std::size_t position) {
    if (!follows(position, count()))
        return;
    const std::size_t slot = slotOf(position);
    const std::string text = composed(items[position].text);
    const std::size_t oldSize = starts_[slot + 1] - starts_[slot];
    texts_.replace(starts_[slot], oldSize, text);
    shiftStarts(slot + 1,
                static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(oldSize));
}

void SearchIndex::removed(std::size_t position) {
    if (!follows(position, count()))
        return;
    const std::size_t slot = slotOf(position);
    const std::size_t size = starts_[slot + 1] - starts_[slot];
    texts_.erase(starts_[slot], size);
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(slot));
    // The entry that followed the removed one now sits at `slot`, so shifting starts there.
    shiftStarts(slot, -static_cast<std::ptrdiff_t>(size));
}

// Many memos at once: the block is closed up in one pass rather than once per memo.
void SearchIndex::removed(std::vector<std::size_t> positions) {
    if (!built_ || positions.empty())
        return;
    // Duplicate positions only mark the same slot again, and any position out of range drops the
    // whole index.
    std::vector<bool> gone(count(), false);
    for (std::size_t position : positions) {
        if (position >= count()) {
            clear();
            return;
        }
        gone[slotOf(position)] = true;
    }
    std::size_t write = 0;
    std::size_t kept = 0;
    for (std::size_t slot = 0; slot < gone.size(); ++slot) {
        const std::size_t begin = starts_[slot];
        const std::size_t size = starts_[slot + 1] - begin;
        if (gone[slot])
            continue;
        // Moved toward the front only, so a forward copy never overwrites what it still reads.
        std::copy(texts_.begin() + static_cast<std::ptrdiff_t>(begin),
                  texts_.begin() + static_cast<std::ptrdiff_t>(begin + size),
                  texts_.begin() + static_cast<std::ptrdiff_t>(write));
        // Overwriting loses nothing: kept never exceeds slot, and this slot's two offsets were
        // read above.
        starts_[kept++] = write;
        write += size;
    }
    texts_.resize(write);
    starts_.resize(kept);
    // Restores the closing offset, keeping one entry more than memos.
    starts_.push_back(write);
}

void SearchIndex::shiftStarts(std::size_t fromSlot, std::ptrdiff_t by) {
    for (std::size_t slot = fromSlot; slot < starts_.size(); ++slot)
        starts_[slot] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(starts_[slot]) + by);
}

std::string_view SearchIndex::textAt(std::size_t slot) const {
    return std::string_view(texts_).substr(starts_[slot], starts_[slot + 1] - starts_[slot]);
}

std::vector<std::size_t> SearchIndex::find(std::string_view needle) const {
    std::vector<std::size_t> found;
    std::string_view all(texts_);
    std::size_t slot = 0;
    const std::size_t memos = count();
    // Only one hit is kept per memo: after a hit the search jumps to the next memo's start.
    for (std::size_t at = all.find(needle); at != std::string_view::npos && slot < memos;) {
        while (starts_[slot + 1] <= at)
            ++slot;
        // A match that runs on into the next memo's text is no match.
        if (at + needle.size() <= starts_[slot + 1]) {
            found.push_back(memos - 1 - slot);
            at = all.find(needle, starts_[++slot]);
        } else {
            // Example: texts "ab" and "cd" stored as "abcd"; "bc" at 1 would end at 3, past the
            // first memo's end at 2, so the search resumes at 2 and finds nothing.
            at = all.find(needle, at + 1);
        }
    }
    // Slots rise while positions fall, so reversing yields ascending positions.
    std::reverse(found.begin(), found.end());
    return found;
}

std::vector<std::size_t> SearchIndex::find(std::string_view needle,
                                           const std::vector<std::size_t>& candidates) const {
    std::vector<std::size_t> found;
    for (std::size_t memo : candidates) {
        // Each candidate is searched in its own text only, keeping the candidates' order and
        // skipping any out of range.
        if (memo < count() && textAt(slotOf(memo)).find(needle) != std::string_view::npos)
            found.push_back(memo);
    }
    return found;
}

}  // namespace tallowmark
