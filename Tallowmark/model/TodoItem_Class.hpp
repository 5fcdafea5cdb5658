#pragma once
// An observable mirror of one to-do row, bound by the row controls; its `id` is always new.

#include <string>

#include "Tallowmark/model/TodoItem.hpp"
#include "platform/foundation/Observable.hpp"

namespace tallowmark {

class TodoItem_Class : public foundation::Observable {
  public:
    TodoItem_Class() = default;
    explicit TodoItem_Class(const TodoItem& todo);

    foundation::Uuid id = foundation::Uuid::make();

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    bool isCheck() const { return isCheck_; }
    void setIsCheck(bool isCheck);
    const std::string& text() const { return text_; }
    void setText(std::string text);

  private:
    std::string title_;
    bool isCheck_ = false;
    std::string text_;
};

}  // namespace tallowmark
