#pragma once
// One to-do row: a check box beside the row's text. In the to-do editor (`isCanEdit`) the text is
// typed and every change is written into the editor's rows, found by `cid`. In a to-do bubble
// the text is read-only and a tick goes to the stored memo: the row posts
// "CheckFreshNotification" with the memo as the store holds it now, with only this row's check
// changed ("memoItem"), and that memo as it was ("stored"), so a rename, tag or added row made
// meanwhile is never undone by a tick. A row coming
// on screen writes nothing.

#include <string>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"
#include "Tallowmark/model/TodoItem.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

class Memo;

struct CheckBoxCellInputs {
    ui::Binding<std::vector<TodoItem>> todos;  // the editor's rows; unused in a bubble
    TodoItem todo;                             // the row as the caller holds it now
    MemoItem memo;                             // the memo the row belongs to
    const Memo* memoList = nullptr;            // a bubble's store, to tick the stored memo
    bool isEditMode = false;                   // the conversation's bulk-edit mode
    // Which of the memo's rows with this row's identifier it is (stored or synced lists can hold
    // two rows with one identifier): 0 for the first.
    std::size_t occurrence = 0;
    bool operator==(const CheckBoxCellInputs&) const = default;
};

class CheckBoxCell : public ui::ViewWith<CheckBoxCellInputs> {
  public:
    struct Seeds {
        std::string text{};
        bool isCheck = false;
        foundation::Uuid cid{};
        bool isCanEdit = false;
        bool isEdit = false;
        bool isModify = false;
        bool isList = false;
        bool isAdd = false;
    };

    CheckBoxCell(Inputs inputs, Seeds seeds);

    ui::Element body() override;

    // What the row shows.
    bool isCheck() const;
    const std::string& text() const { return text_.get(); }

    // A tap on the row beside its check box.
    void tapRow();
    // The check box's new state.
    void setCheck(bool isCheck);

  private:
    void textChanged(const std::string& text);
    void writeEditorRow();
    void tickStoredMemo(bool isCheck);

    ui::State<std::string> text_;
    ui::State<bool> isCheck_;
    foundation::Uuid cid_;
    bool isCanEdit_;
    bool isEdit_;
    bool isModify_;
    bool isList_;
    bool isAdd_;
    TodoItem firstTodo_;
};

}  // namespace tallowmark
