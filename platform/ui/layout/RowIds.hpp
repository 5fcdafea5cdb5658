#pragma once
// The ids of a lazy stack's rows, in order. The owner of the rows keeps one list and changes it
// with them (a row inserted or removed, or all of them at once), and the stack borrows it, so
// that no build of the stack asks for every id again. The look-up from id to position is made on
// the first find() after a change.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ui {

class RowIds {
  public:
    RowIds() = default;
    explicit RowIds(std::vector<std::string> ids) : ids_(std::move(ids)) {}

    std::size_t size() const { return ids_.size(); }
    // The id at `index`, or an empty one past the end (a list that shrank since a stack counted
    // its rows).
    const std::string& operator[](std::size_t index) const;

    void assign(std::vector<std::string> ids);
    void insert(std::size_t index, std::string id);
    // Rows at their positions once all are in, ascending: one pass however many there are.
    void insert(std::vector<std::pair<std::size_t, std::string>> rows);
    void erase(std::size_t index);

    std::optional<std::size_t> find(const std::string& id) const;

  private:
    std::vector<std::string> ids_;
    mutable std::unordered_map<std::string_view, std::size_t> index_;
};

}  // namespace ui
