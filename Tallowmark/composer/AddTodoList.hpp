#pragma once
// The to-do editor, in a full-screen cover: rows to type, add (at the top, focused) and delete.
// "Done" keeps the rows with text and adds a new to-do memo, or replaces the rows of the memo
// being edited (`isModify`); when the store refuses, the editor stays open and posts nothing.
// "Cancel" discards everything.

#include <string>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"
#include "Tallowmark/model/TodoItem.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

class Memo;

struct AddTodoListInputs {
    Memo* memoList = nullptr;
    ui::Action<void()> dismiss;
    bool operator==(const AddTodoListInputs&) const = default;
};

class AddTodoList : public ui::ViewWith<AddTodoListInputs> {
  public:
    // A new list starts from one blank row; an edited one from the memo's rows.
    AddTodoList(Inputs inputs, std::vector<TodoItem> todos, std::string title, MemoItem memoItem,
                bool isModify, bool isAdd);

    ui::Element body() override;

    // The row's height for its text at `width` (the row's width − 20), between 20 and 100.
    static double rowHeight(const std::string& text, double width);

    void addRow();
    void deleteRow(const foundation::Uuid& id);
    // Saves; false when the store refused (the editor then stays open).
    bool done();
    void cancel();

    const std::vector<TodoItem>& todos() const { return todos_.get(); }

  private:
    ui::Element header();
    ui::Element row(const TodoItem& todo, double width);
    void close();

    ui::State<std::vector<TodoItem>> todos_;
    ui::State<std::string> title_;
    MemoItem memoItem_;
    bool isModify_;
    ui::State<bool> isAdd_;
};

}  // namespace tallowmark
