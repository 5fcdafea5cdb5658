#pragma once
// The ids of a lazy stack's rows, in order. The owner of the rows keeps one list and changes it
// with them (a row inserted or removed, or all of them at once), and the stack borrows it, so
// that no build of the stack asks for every id again. The ids are kept last row first: a list
// that grows at its top (the newest row first) takes a new row at the end of what it keeps, and a
// change moves only the rows above it. The look-up from id to position is made on the first find()
// after the list was assigned, and then kept through insertions and removals: it holds each row's
// distance from the last row, which a change near the top of a long list leaves alone for every
// row below it.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ui {

class RowIds {
  public:
    RowIds() = default;
    explicit RowIds(std::vector<std::string> ids) { assign(std::move(ids)); }

    std::size_t size() const { return lastFirst_.size(); }
    // The id at `index`, or an empty one past the end (a list that shrank since a stack counted
    // its rows).
    const std::string& operator[](std::size_t index) const;

    void assign(std::vector<std::string> ids);
    // The same, with the look-up made at once; false when an id is there more than once.
    bool assignIndexed(std::vector<std::string> ids);
    void insert(std::size_t index, std::string id);
    // Rows at their positions once all are in, ascending: one pass over the rows above the last
    // one, however many there are.
    void insert(std::vector<std::pair<std::size_t, std::string>> rows);
    void erase(std::size_t index);

    // The position of the first row with `id`.
    std::optional<std::size_t> find(const std::string& id) const;

  private:
    void refreshDistances(std::size_t upTo);
    void forgetIndex();
    void makeIndex() const;
    // Where the row at `index` is kept.
    std::size_t slotOf(std::size_t index) const { return lastFirst_.size() - 1 - index; }

    std::vector<std::string> lastFirst_;
    // Each id's distance from the last row (its slot), while made and while every id is there
    // once (with ids repeated, it is made again after each change).
    mutable std::unordered_map<std::string, std::size_t> fromEnd_;
    mutable bool indexed_ = false;
    mutable bool repeats_ = false;
};

}  // namespace ui
