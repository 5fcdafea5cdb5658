#pragma once
// The bubble column of one conversation row: the memo's time line, a small gap and the bubble
// of its kind (kindLook). Kinds whose bubble is not built show only their time line.

#include <functional>

#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

class Memo;

// What the bubbles do for the screen showing them.
struct BubbleActions {
    ui::Action<void(const MemoItem&)> tapText;
    ui::Action<void(const MemoItem&)> tapVoice;
    Memo* memoList = nullptr;  // the screen's store: bubbles that change their memo store it there
    bool isEditMode = false;   // bulk-edit mode
    ui::Action<void(const MemoItem&)> openLocation{};  // a location picture tapped
    bool operator==(const BubbleActions&) const = default;
};

// Built in `owner`'s body, which keeps the bubbles' view objects. `width` is the width of the
// conversation's geometry.
ui::Element bubbleColumn(ui::View& owner, const MemoItem& memo, double width,
                         const BubbleActions& actions);
ui::Element timeLine(const MemoItem& memo);

}  // namespace tallowmark
