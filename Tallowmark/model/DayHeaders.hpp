#pragma once
// Which memos open a new day in the list: the UUID text of each memo whose "yyyy/MM/dd" day (the
// current calendar, locale and time zone) differs from the memo before it.

#include <string>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"

namespace tallowmark {

std::vector<std::string> dayHeaders(const std::vector<MemoItem>& items);

}  // namespace tallowmark
