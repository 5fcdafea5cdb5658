#include "Tallowmark/model/MemoItem.hpp"

#include <cmath>
#include <type_traits>

#include "platform/foundation/Clock.hpp"

namespace tallowmark {

std::string MemoItem::currentDateStr() {
    return std::to_string(static_cast<long long>(std::trunc(foundation::Clock::now())));
}

}  // namespace tallowmark

// The list keeps memos in a vector: a move that may throw would make every growth copy them all.
static_assert(std::is_nothrow_move_constructible_v<tallowmark::MemoItem>);
static_assert(std::is_nothrow_move_assignable_v<tallowmark::MemoItem>);
