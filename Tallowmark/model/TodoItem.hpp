#pragma once

#include <string>

#include "platform/foundation/Uuid.hpp"

namespace tallowmark {

// One row of a to-do list, embedded in its memo.
struct TodoItem {
    foundation::Uuid id = foundation::Uuid::make();
    std::string title;
    bool isCheck = false;
    std::string text;

    bool operator==(const TodoItem&) const = default;
};

}  // namespace tallowmark
