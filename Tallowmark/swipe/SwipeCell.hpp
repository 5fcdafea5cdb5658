#pragma once
// Entry points of the swipe-row kit, called in a parent's body:
//     swipeCell(*this, "swipe-" + id, {.content = build, .contentRevision = revision,
//               .rightSlot = slot, .swipeCellStyle = style}, SwipeCellSlotPosition::right)
// With position `none`, or `disable`, the row is its content alone: no drag and no state.

#include <string>

#include "Tallowmark/swipe/ScrollNotificationForScrollViewInject.hpp"
#include "Tallowmark/swipe/SwipeCellModifier.hpp"

namespace tallowmark {

ui::Element swipeCell(ui::View& owner, const std::string& key, SwipeCellInputs inputs,
                      SwipeCellSlotPosition cellPosition, bool disable = false);

// Wraps a row so that it closes open swipe rows while its list scrolls.
ui::Element scrollNotificationForScrollViewInject(ui::View& owner, const std::string& key,
                                                  ScrollWatcherInputs inputs);

}  // namespace tallowmark
