#pragma once
// The bubble column of one conversation row: the memo's time line, a small gap and the bubble
// of its kind. Kinds whose bubble is not built show only their time line.

#include "Tallowmark/model/MemoItem.hpp"
#include "platform/ui/Element.hpp"

namespace tallowmark {

class Main;

// `width` is the width of the conversation's geometry.
ui::Element bubbleColumn(Main& screen, const MemoItem& memo, double width);
ui::Element timeLine(const MemoItem& memo);

}  // namespace tallowmark
