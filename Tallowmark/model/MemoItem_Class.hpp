#pragma once
// An observable mirror of one memo for views that edit or animate it in place. It is never the
// memo it was made from: its `id` is always new. `text`, `image` and `todoList` are published.

#include <cstdint>
#include <string>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/Observable.hpp"

namespace tallowmark {

class MemoItem_Class : public foundation::Observable {
  public:
    MemoItem_Class() = default;
    explicit MemoItem_Class(const MemoItem& item);

    foundation::Uuid id = foundation::Uuid::make();
    std::string type = "0";
    std::string fileName;
    foundation::Date createDate = foundation::Date::now();
    std::string backgroundColor = "#000000";
    bool isFavourite = false;
    std::vector<std::string> tag;
    std::string folderID;
    std::string latitude = "0";
    std::string longitude = "0";
    std::string address;
    bool editCheck = false;
    foundation::Date remindDate = foundation::Date::now();
    std::int64_t remindRepeate = 0;
    std::string dateStr;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::vector<std::string>& image() const { return image_; }
    void setImage(std::vector<std::string> image);
    const std::vector<TodoItem>& todoList() const { return todoList_; }
    void setTodoList(std::vector<TodoItem> todoList);

  private:
    std::string text_;
    std::vector<std::string> image_;
    std::vector<TodoItem> todoList_;
};

}  // namespace tallowmark
