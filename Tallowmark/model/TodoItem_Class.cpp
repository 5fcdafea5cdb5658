/*
 * Setters announce the coming change to observers before storing the new value.
 */
#include "Tallowmark/model/TodoItem_Class.hpp"

namespace tallowmark {

TodoItem_Class::TodoItem_Class(const TodoItem& todo)
    : title_(todo.title), isCheck_(todo.isCheck), text_(todo.text) {}

void TodoItem_Class::setTitle(std::string title) {
    publishWillChange();
    title_ = std::move(title);
}

void TodoItem_Class::setIsCheck(bool isCheck) {
    publishWillChange();
    isCheck_ = isCheck;
}

void TodoItem_Class::setText(std::string text) {
    publishWillChange();
    text_ = std::move(text);
}

}  // namespace tallowmark
