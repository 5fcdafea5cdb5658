#include "Tallowmark/model/MemoItem.hpp"

#include <cmath>

#include "platform/foundation/Clock.hpp"

namespace tallowmark {

std::string MemoItem::currentDateStr() {
    return std::to_string(static_cast<long long>(std::trunc(foundation::Clock::now())));
}

}  // namespace tallowmark
