#pragma once
// The memos that can still be read of a stored collection that does not decode as a whole (one
// damaged memo, or a file cut short): each element of the array decoded by itself, up to where
// the text stops being an array.

#include <cstddef>
#include <string_view>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"

namespace tallowmark {

struct SalvagedMemos {
    std::vector<MemoItem> newestFirst;  // in their stored order
    std::size_t unreadable = 0;         // elements that did not decode
};

SalvagedMemos salvageMemoItems(std::string_view json);

}  // namespace tallowmark
