#pragma once

#include <optional>
#include <string>
#include <string_view>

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

std::string encodeTodoItem(const TodoItem& item);
std::optional<TodoItem> decodeTodoItem(std::string_view json);

}  // namespace tallowmark
