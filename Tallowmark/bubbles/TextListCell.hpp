#pragma once
// The bubble of a text memo: the memo's text in a read-only text view, as high as the text
// measures (at least the height offered to it), clipped to its frame.

#include <string>

#include "Tallowmark/model/MemoItem.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

struct TextListCellInputs {
    MemoItem memoItem;
    bool operator==(const TextListCellInputs&) const = default;
};

class TextListCell : public ui::ViewWith<TextListCellInputs> {
  public:
    // The flags only seed the cell's own state.
    TextListCell(Inputs inputs, bool isShare, bool isShowDelete, bool isD, bool isList);

    ui::Element body() override;

    // The text measured at |width − 100|, at least |minHeight|, plus 6.
    static double bubbleHeight(const std::string& text, double width, double minHeight);

    // The text the cell shows: its memo's.
    const std::string& textStr() const { return inputs().memoItem.text; }

  private:
    ui::State<bool> isShare_;
    ui::State<bool> isShowDelete_;
    ui::State<bool> isD_;
    ui::State<bool> isList_;
};

}  // namespace tallowmark
