#pragma once
// The bubble of a to-do memo: one read-only row per entry of its list, each as high as its text
// measures (at least 20) at the width it is drawn, with at least 5 points between rows. A tap ticks
// a row in place; in bulk-edit mode a tap beside the check box selects the memo instead. The rows
// are drawn from the memo as the conversation last handed it in, so a changed memo re-seeds them.

#include <string>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

class Memo;

struct CheckBoxCellListInputs {
    MemoItem memoItem;
    const Memo* memoList = nullptr;  // where a tick finds the memo as stored now
    bool isEditMode = false;
    bool operator==(const CheckBoxCellListInputs&) const = default;
};

class CheckBoxCellList : public ui::ViewWith<CheckBoxCellListInputs> {
  public:
    CheckBoxCellList(Inputs inputs, bool isList);

    ui::Element body() override;

    // The larger of the text's measured height at `width` and 20.
    static double rowHeight(const std::string& text, double width);
    // The width a row's text is drawn at in a bubble `bubbleWidth` wide: the row is 30 narrower
    // than the bubble and its check box takes 30 more. Rows are measured at this width.
    static double textWidth(double bubbleWidth);

  private:
    bool isList_;
};

}  // namespace tallowmark
