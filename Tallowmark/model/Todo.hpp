#pragma once
// An observable list of to-do rows outside any memo. Nothing builds one yet.

#include <vector>

#include "Tallowmark/model/TodoItem.hpp"
#include "platform/foundation/Observable.hpp"

namespace tallowmark {

class Todo : public foundation::Observable {
  public:
    const std::vector<TodoItem>& items() const { return items_; }
    void setItems(std::vector<TodoItem> items) {
        publishWillChange();
        items_ = std::move(items);
    }

  private:
    std::vector<TodoItem> items_;
};

}  // namespace tallowmark
