#pragma once
// The bubble of a text memo: the memo's text in a read-only text view, as high as the text
// measures (at least the height offered to it), clipped to its frame.

#include <string>

#include "Tallowmark/model/MemoItem.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"

namespace tallowmark {

class TextListCell : public ui::View {
  public:
    TextListCell(MemoItem memoItem, bool isShare, bool isShowDelete, std::string textStr, bool isD,
                 bool isList);

    // The memo of a new evaluation of the list.
    void setMemoItem(MemoItem memoItem) { memoItem_ = std::move(memoItem); }

    ui::Element body() override;

    // The text measured at |width − 100|, at least |minHeight|, plus 6.
    static double bubbleHeight(const std::string& text, double width, double minHeight);

    const std::string& textStr() const { return textStr_.get(); }

  private:
    MemoItem memoItem_;
    ui::State<bool> isShare_;
    ui::State<bool> isShowDelete_;
    ui::State<std::string> textStr_;
    ui::State<bool> isD_;
    ui::State<bool> isList_;
};

}  // namespace tallowmark
