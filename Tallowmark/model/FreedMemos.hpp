#pragma once
// Memos that left the collection in large numbers are freed on a thread of their own: freeing a
// hundred thousand memos, several blocks each, would hold the window for tens of milliseconds.

#include <vector>

#include "Tallowmark/model/MemoItem.hpp"

namespace tallowmark {

void freeElsewhere(std::vector<MemoItem> memos);

}  // namespace tallowmark
