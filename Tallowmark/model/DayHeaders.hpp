#pragma once
// Which memos open a new day in the list: the UUID text of each memo whose "yyyy/MM/dd" day (the
// current calendar, locale and time zone) differs from the memo before it.

#include <cstddef>
#include <string>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"
#include "Tallowmark/model/MemoItems.hpp"

namespace tallowmark {

std::vector<std::string> dayHeaders(const std::vector<MemoItem>& items);
std::vector<std::string> dayHeaders(const MemoItems& items);

// The same headers, written into `ids` and kept up to date through changes of one memo at a
// time, or memos inserted at once: such a change can only alter whether each changed memo and
// the one after it open a day, so a change costs the number of days, not the number of memos.
class DayHeaderList {
  public:
    explicit DayHeaderList(std::vector<std::string>& ids) : ids_(ids) {}
    DayHeaderList(const DayHeaderList&) = delete;
    DayHeaderList& operator=(const DayHeaderList&) = delete;

    void rebuild(const MemoItems& items);
    // Each is told after `items` changed at `index`.
    void inserted(const MemoItems& items, std::size_t index);
    void removed(const MemoItems& items, std::size_t index);
    void replaced(const MemoItems& items, std::size_t index);
    // After memos went in at once at `at` (their positions now, ascending): one pass over the
    // headers, whatever the number of memos.
    void inserted(const MemoItems& items, const std::vector<std::size_t>& at);
    // Whether the memo at `position` opens a day.
    bool isHeader(std::size_t position) const;

  private:
    void refresh(const MemoItems& items, std::size_t position);
    bool opensDay(const MemoItems& items, std::size_t position) const;
    void shiftFrom(std::size_t position, bool up);

    std::vector<std::string>& ids_;
    std::vector<std::size_t> positions_;  // of the memo each header names, ascending
};

}  // namespace tallowmark
