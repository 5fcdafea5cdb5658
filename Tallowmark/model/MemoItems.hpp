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
    static MemoItems fromNewestFirst(std::vector<MemoItem> newestFirst) {
        std::reverse(newestFirst.begin(), newestFirst.end());
        return fromOldestFirst(std::move(newestFirst));
    }
    static MemoItems fromOldestFirst(std::vector<MemoItem> oldestFirst) {
        MemoItems items;
        items.kept_ = std::move(oldestFirst);
        items.makeRoom();
        return items;
    }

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
    void erase(std::size_t index) {
        kept_.erase(kept_.end() - 1 - static_cast<std::ptrdiff_t>(index));
    }
    void clear() { kept_.clear(); }

    // A copy, newest first.
    std::vector<MemoItem> newestFirst() const { return {begin(), end()}; }

    friend bool operator==(const MemoItems& a, const MemoItems& b) { return a.kept_ == b.kept_; }
    friend bool operator==(const MemoItems& a, const std::vector<MemoItem>& newestFirst) {
        return std::equal(a.begin(), a.end(), newestFirst.begin(), newestFirst.end());
    }

  private:
    // Room for the adds of a session, made once when the memos are taken: growing the memory
    // later would move the whole collection in the middle of an add.
    void makeRoom() { kept_.reserve(kept_.size() + kept_.size() / 8 + 256); }

    std::vector<MemoItem> kept_;
};

}  // namespace tallowmark
