#pragma once
// The buttons of one side of a swipe row, from the row content outward.

#include <vector>

#include "Tallowmark/swipe/SwipeCellButton.hpp"
#include "Tallowmark/swipe/SwipeCellSlotStyle.hpp"
#include "platform/ui/core/Animation.hpp"

namespace tallowmark {

struct SwipeCellSlot {
    double buttonWidth = 60;
    // (`slots` is a Qt keyword, hence the name.)
    std::vector<SwipeCellButton> buttons{};
    SwipeCellSlotStyle slotStyle = SwipeCellSlotStyle::normal;
    ui::Animation appearAnimation = ui::Animation::easeOut(0.5);
    // Carried for callers; a row always closes with an ease-in-out.
    ui::Animation dismissAnimation = ui::Animation::interactiveSpring();
    ui::Action<void()> showAction{};  // each time this side becomes the open one

    // How wide the side stands when open.
    double width() const { return buttonWidth * double(buttons.size()); }
    bool isDestructive() const { return slotStyle == SwipeCellSlotStyle::destructive; }

    bool operator==(const SwipeCellSlot&) const = default;
};

}  // namespace tallowmark
