#include "Tallowmark/model/MemoItem_Class.hpp"

namespace tallowmark {

MemoItem_Class::MemoItem_Class(const MemoItem& item)
    : type(item.type),
      fileName(item.fileName),
      createDate(item.createDate),
      backgroundColor(item.backgroundColor),
      isFavourite(item.isFavourite),
      tag(item.tag),
      folderID(item.folderID),
      latitude(item.latitude),
      longitude(item.longitude),
      address(item.address),
      editCheck(item.editCheck),
      remindDate(item.remindDate),
      remindRepeate(item.remindRepeate),
      dateStr(item.dateStr),
      text_(item.text),
      image_(item.image),
      todoList_(item.todoList) {}

void MemoItem_Class::setText(std::string text) {
    publishWillChange();
    text_ = std::move(text);
}

void MemoItem_Class::setImage(std::vector<std::string> image) {
    publishWillChange();
    image_ = std::move(image);
}

void MemoItem_Class::setTodoList(std::vector<TodoItem> todoList) {
    publishWillChange();
    todoList_ = std::move(todoList);
}

}  // namespace tallowmark
