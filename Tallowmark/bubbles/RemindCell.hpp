#pragma once
// The bubble of a reminder memo: a rounded card with the reminder picture, the title and, below
// it, the date and repeat text (wrapped, never cut). A tap opens the reminder editor on the memo
// as it is stored now; in bulk-edit mode a tap selects the memo instead.

#include "Tallowmark/model/MemoItem.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

class Memo;

struct RemindCellInputs {
    MemoItem memoItem;
    Memo* memoList = nullptr;
    bool isEditMode = false;
    bool operator==(const RemindCellInputs&) const = default;
};

class RemindCell : public ui::ViewWith<RemindCellInputs> {
  public:
    RemindCell(Inputs inputs, bool showRemindView);

    ui::Element body() override;
    void tap();
    bool showRemindView() const { return showRemindView_.get(); }

  private:
    ui::State<bool> showRemindView_;
};

}  // namespace tallowmark
