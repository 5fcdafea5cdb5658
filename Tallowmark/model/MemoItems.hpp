#pragma once
// The store's memos, newest first. They are kept in memory oldest first, so that adding the
// newest memo, the most common change, appends instead of moving every memo of a large
// collection one place along.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"

namespace tallowmark {

class MemoItems {
  public:
    using value_type = MemoItem;
    using size_type = std::size_t;
    using const_iterator = std::vector<MemoItem>::const_reverse_iterator;
    using iterator = const_iterator;

    MemoItems() = default;
    // Takes memos in the order they are shown and stored: newest first.
    // Memos given with room for the adds of a session (see capacityFor) are turned around where
    // they lie; others are moved once into memory with that room.
    static MemoItems fromNewestFirst(std::vector<MemoItem> newestFirst) {
        MemoItems items;
        if (newestFirst.capacity() >= capacityFor(newestFirst.size())) {
            std::reverse(newestFirst.begin(), newestFirst.end());
            items.kept_ = std::move(newestFirst);
        } else {
            items.kept_.reserve(capacityFor(newestFirst.size()));
            std::move(newestFirst.rbegin(), newestFirst.rend(), std::back_inserter(items.kept_));
        }
        return items;
    }
    // The same from memos already oldest first, taken where they lie when they come with room.
    static MemoItems fromOldestFirst(std::vector<MemoItem> oldestFirst) {
        MemoItems items;
        if (oldestFirst.capacity() >= capacityFor(oldestFirst.size())) {
            items.kept_ = std::move(oldestFirst);
        } else {
            items.kept_.reserve(capacityFor(oldestFirst.size()));
            std::move(oldestFirst.begin(), oldestFirst.end(), std::back_inserter(items.kept_));
        }
        return items;
    }
    // Room for `count` memos and the adds of a session, made once when the memos are taken:
    // growing the memory later would move the whole collection in the middle of an add.
    static std::size_t capacityFor(std::size_t count) { return count + count / 8 + 256; }

    std::size_t size() const { return kept_.size(); }
    bool empty() const { return kept_.empty(); }
    const MemoItem& operator[](std::size_t i) const { return kept_[kept_.size() - 1 - i]; }
    MemoItem& operator[](std::size_t i) { return kept_[kept_.size() - 1 - i]; }
    const MemoItem& front() const { return kept_.back(); }
    const MemoItem& back() const { return kept_.front(); }
    const_iterator begin() const { return kept_.rbegin(); }
    const_iterator end() const { return kept_.rend(); }

    // Puts `item` at position `index` (0: the newest); past the end it becomes the oldest.
    void insert(std::size_t index, MemoItem item) {
        index = std::min(index, kept_.size());
        kept_.insert(kept_.end() - static_cast<std::ptrdiff_t>(index), std::move(item));
    }
    // Puts each of `memos` at its position in `at` (0: the newest), counted once all of them are
    // in, ascending. One pass that moves only the memos newer than the oldest of them, however
    // many there are.
    void insert(const std::vector<std::size_t>& at, std::vector<MemoItem> memos) {
        std::size_t read = kept_.size();
        std::size_t size = read + memos.size();
        for (std::size_t i = 0; i < memos.size(); ++i)
            kept_.emplace_back(MemoItem::Blank{});
        std::size_t write = size;
        for (std::size_t j = 0; j < memos.size(); ++j) {
            std::size_t slot = size - 1 - std::min(at[j], size - 1);
            std::size_t newer = write - 1 - slot;
            std::move_backward(kept_.begin() + std::ptrdiff_t(read - newer),
                               kept_.begin() + std::ptrdiff_t(read),
                               kept_.begin() + std::ptrdiff_t(write));
            read -= newer;
            write -= newer + 1;
            kept_[write] = std::move(memos[j]);
        }
    }
    void erase(std::size_t index) {
        kept_.erase(kept_.end() - 1 - static_cast<std::ptrdiff_t>(index));
    }
    // Removes the memos at `indices` (any order; those past the end are skipped) in one pass.
    // When most of the memos go, the ones that stay move to memory of their own instead, and the
    // old memory, holding the removed memos, is returned for the caller to free where it costs
    // the window nothing; otherwise the removed memos are freed here and nothing is returned.
    std::vector<MemoItem> erase(const std::vector<std::size_t>& indices) {
        std::vector<bool> gone(kept_.size());
        std::size_t goneCount = 0;
        for (std::size_t index : indices) {
            if (index < kept_.size() && !gone[kept_.size() - 1 - index]) {
                gone[kept_.size() - 1 - index] = true;
                ++goneCount;
            }
        }
        if (goneCount * 2 > kept_.size()) {
            std::vector<MemoItem> staying;
            staying.reserve(capacityFor(kept_.size() - goneCount));
            for (std::size_t i = 0; i < kept_.size(); ++i) {
                if (!gone[i])
                    staying.push_back(std::move(kept_[i]));
            }
            std::swap(staying, kept_);
            return staying;
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < kept_.size(); ++i) {
            if (!gone[i]) {
                if (kept != i)
                    kept_[kept] = std::move(kept_[i]);
                ++kept;
            }
        }
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(kept), kept_.end());
        return {};
    }
    void clear() { kept_.clear(); }

    // A copy, newest first.
    std::vector<MemoItem> newestFirst() const { return {begin(), end()}; }

    friend bool operator==(const MemoItems& a, const MemoItems& b) { return a.kept_ == b.kept_; }
    friend bool operator==(const MemoItems& a, const std::vector<MemoItem>& newestFirst) {
        return std::equal(a.begin(), a.end(), newestFirst.begin(), newestFirst.end());
    }

  private:
    std::vector<MemoItem> kept_;
};

}  // namespace tallowmark
