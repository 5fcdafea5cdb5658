#pragma once
// The memos the list shows: every memo of the store in order, or those a search kept. It reads
// through to the store's own memos by position, so showing them all costs no copy and a change of
// the store is seen at once.

#include <cstddef>
#include <iterator>
#include <optional>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"
#include "Tallowmark/model/MemoItems.hpp"

namespace tallowmark {

class ShownMemos {
  public:
    class const_iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = MemoItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const MemoItem*;
        using reference = const MemoItem&;

        const_iterator() = default;
        const_iterator(const ShownMemos* list, std::size_t at) : list_(list), at_(at) {}
        reference operator*() const { return (*list_)[at_]; }
        pointer operator->() const { return &(*list_)[at_]; }
        reference operator[](difference_type n) const { return (*list_)[at_ + n]; }
        const_iterator& operator++() { return ++at_, *this; }
        const_iterator operator++(int) { return {list_, at_++}; }
        const_iterator& operator--() { return --at_, *this; }
        const_iterator operator--(int) { return {list_, at_--}; }
        const_iterator& operator+=(difference_type n) { return at_ += n, *this; }
        const_iterator& operator-=(difference_type n) { return at_ -= n, *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.at_ == b.at_;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.at_ <=> b.at_;
        }

      private:
        const ShownMemos* list_ = nullptr;
        std::size_t at_ = 0;
    };
    using iterator = const_iterator;
    using value_type = MemoItem;
    using size_type = std::size_t;

    explicit ShownMemos(const MemoItems& all) : all_(&all) {}
    ShownMemos(const ShownMemos&) = delete;
    ShownMemos& operator=(const ShownMemos&) = delete;

    std::size_t size() const { return showsAll_ ? all_->size() : positions_.size(); }
    bool empty() const { return size() == 0; }
    const MemoItem& operator[](std::size_t i) const {
        return (*all_)[showsAll_ ? i : positions_[i]];
    }
    const MemoItem& front() const { return (*this)[0]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    bool showsAll() const { return showsAll_; }
    // The store's position of the memo shown at `i`.
    std::size_t positionInStore(std::size_t i) const { return showsAll_ ? i : positions_[i]; }
    // Positions in the store of the memos shown, in order; only while not showing them all.
    const std::vector<std::size_t>& positions() const { return positions_; }

    void showAll();
    void show(std::vector<std::size_t> positions);

    // One memo of the store changed while a search is shown: the positions below it follow the
    // store, and the memo is shown or not as `shown` says. Nothing to do while showing them all.
    void inserted(std::size_t position, bool shown);
    void removed(std::size_t position);
    void replaced(std::size_t position, bool shown);
    // Where the memo at `position` of the store is shown, if it is.
    std::optional<std::size_t> indexOf(std::size_t position) const;

    friend bool operator==(const ShownMemos& shown, const std::vector<MemoItem>& items);
    friend bool operator==(const ShownMemos& shown, const MemoItems& items);

  private:
    const MemoItems* all_;
    bool showsAll_ = true;
    std::vector<std::size_t> positions_;
};

}  // namespace tallowmark
