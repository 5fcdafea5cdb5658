// The buttons of a swipe row's sides: every button cell is as wide as the row and lies just
// outside its side at rest; the cells move in with the row's offset, later buttons above
// earlier ones, so each shows the strip between its own start and the next button's.

#include <cmath>

#include "Tallowmark/swipe/SwipeCellModifier.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/core/Font.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/AlignmentGuide.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {

// Places button index of count one row width outside its side, then moves it in by (count -
// index)/count of the offset. The innermost button follows the full offset and the outermost
// 1/count of it. For example, width 375, three right buttons and offset -180 give 195, 255 and
// 315.
double SwipeCellModifier::slotOffset(std::size_t index, std::size_t count, bool isRight,
                                     double width) {
    // The first call measures frameWidth_; later calls keep it even if the row's width changes.
    if (frameWidth_ == kUnmeasuredWidth)
        frameWidth_ = width;
    // With no buttons the cell stays hidden and no division by zero happens.
    if (count == 0)
        return isRight ? width : -width;
    return (isRight ? width : -width) + double(count - index) / double(count) * *offset_;
}

void SwipeCellModifier::placeDestructiveRest(bool isRight, std::size_t count, double width) {
    ui::State<double>& rest = isRight ? rightOffset_ : leftOffset_;
    // Acts only while the last button's rest offset still holds its unplaced sentinel; after that,
    // animateSlotOffset() and resetCell() move it.
    if (*rest != (isRight ? kUnplacedRight : kUnplacedLeft))
        return;
    // The write happens 0.1 s later on the main queue, not during the view evaluation that called
    // this. The alive token skips it if the modifier is gone by then.
    foundation::MainQueue::asyncAfter(0.1, [this, alive = alive(), isRight, count, width] {
        if (alive.expired())
            return;
        ui::State<double>& side = isRight ? rightOffset_ : leftOffset_;
        side = slotOffset(count - 1, count, isRight, width);
    });
}

ui::Element SwipeCellModifier::slotView(const SwipeCellSlot& slot, bool isRight, double width,
                                        double height) {
    using namespace ui;
    const std::size_t n = slot.buttons.size();
    std::vector<Element> cells;
    cells.reserve(n);
    // Non-destructive styles place every button at its slotOffset() position with z equal to its
    // index, so later buttons lie on top.
    if (!slot.isDestructive()) {
        for (std::size_t i = 0; i < n; ++i) {
            double shift = slotOffset(i, n, isRight, width);
            // For destructiveDelay, once expandDelayButton() has set showDalayButtonWith_ to its
            // near-zero value, the last cell moves to about 0 and covers the whole row.
            if (slot.slotStyle == SwipeCellSlotStyle::destructiveDelay && i + 1 == n &&
                *showDalayButtonWith_ != 0)
                shift = *showDalayButtonWith_;
            cells.push_back(buttonCell(slot, isRight, i, width, height, shift, double(i)));
        }
        return ZStack(std::move(cells));
    }
    // A destructive side with no buttons draws nothing.
    if (n == 0)
        return {};
    placeDestructiveRest(isRight, n, width);
    // A single destructive button follows slotOffset() directly; buttonCell() keeps its label at
    // the outer edge.
    if (n == 1)
        return buttonCell(slot, isRight, 0, width, height, slotOffset(0, 1, isRight, width), 0);
    for (std::size_t i = 0; i + 1 < n; ++i)
        cells.push_back(buttonCell(slot, isRight, i, width, height,
                                   slotOffset(i, n, isRight, width), double(i)));
    // With several buttons, the last one uses the side's rest offset at z 10, above the others, so
    // animateSlotOffset() can stretch it over the row.
    cells.push_back(buttonCell(slot, isRight, n - 1, width, height,
                               isRight ? *rightOffset_ : *leftOffset_, 10));
    return ZStack(std::move(cells));
}

ui::Element SwipeCellModifier::buttonCell(const SwipeCellSlot& slot, bool isRight,
                                          std::size_t index, double width, double height,
                                          double shift, double z) {
    using namespace ui;
    const SwipeCellButton& button = slot.buttons[index];
    const double buttonWidth = slot.buttonWidth;
    // The label is as wide as one button and is shifted by spaceWidth_, which offsetChanged() sets
    // while a single destructive button is pulled.
    Element label = buttonView(button)
                        .contentShape(Rectangle())
                        .frame(buttonWidth, std::nullopt)
                        .offset(*spaceWidth_, 0);
    // A single destructive button pulled wider than itself keeps its label at the outer edge.
    if (slot.isDestructive() && slot.buttons.size() == 1) {
        // For example, a 60-point right button at offset -100 gives pulled 40. The cell starts at
        // 275 and the label moves 40 right to 315..375, the outer edge.
        const double pulled = std::abs(*offset_) - buttonWidth;
        if (pulled > 0)
            label = isRight
                        ? label.alignmentGuide(HAlign::leading,
                                               [pulled](const ViewDimensions& d) {
                                                   return d[HAlign::leading] - pulled;
                                               })
                        : label.alignmentGuide(HAlign::trailing, [pulled](const ViewDimensions& d) {
                              return d[HAlign::trailing] + pulled;
                          });
    }
    // Each cell is a full-width fill whose label sits against the edge facing the content: leading
    // for the right side, trailing for the left.
    return ZStack(isRight ? Alignment::leading : Alignment::trailing,
                  {Fill(button.backgroundColor), label})
        .frame(width, height)
        .contentShape(Rectangle())
        .onTapGesture([this, isRight, index] {
            // The tap reads the current inputs, not the slot captured at build time, and ignores
            // an index that no longer exists.
            const auto& current = isRight ? inputs().rightSlot : inputs().leftSlot;
            if (current && index < current->buttons.size())
                slotButtonTapped(*current, isRight, index);
        })
        .offset(shift, 0)
        .zIndex(z);
}

ui::Element SwipeCellModifier::buttonView(const SwipeCellButton& button) const {
    using namespace ui;
    auto title = [&] {
        return Text(foundation::localized(*button.title))
            .font(Font::system(16).bold())
            .foregroundColor(button.titleColor);
    };
    auto symbol = [&] {
        return Image::system(*button.systemImage)
            .font(Font::system(23))
            .foregroundColor(button.imageColor);
    };
    // Each style needs its own fields. A missing title, image or view falls through to a localized
    // "nil" text in the title color.
    switch (button.buttonStyle) {
        case SwipeButtonStyle::title:
            if (button.title)
                return title();
            break;
        case SwipeButtonStyle::image:
            if (button.systemImage)
                return symbol();
            break;
        case SwipeButtonStyle::titleAndImage:
            if (button.title && button.systemImage)
                return VStack({.alignment = Alignment::center, .spacing = 5}, {symbol(), title()});
            break;
        case SwipeButtonStyle::view:
            if (button.view)
                return button.view();
            break;
    }
    return Text(foundation::localized("nil")).foregroundColor(button.titleColor);
}

void SwipeCellModifier::slotButtonTapped(const SwipeCellSlot& slot, bool isRight,
                                         std::size_t index) {
    if (index >= slot.buttons.size())
        return;
    // The button is copied out of slot before any vibration or action runs.
    const SwipeCellButton button = slot.buttons[index];
    const auto& style = inputs().swipeCellStyle;
    // The last button of a destructiveDelay side widens over the row, plays the destructive
    // vibration and runs its action at once. The row stays open, with no reset.
    if (slot.slotStyle == SwipeCellSlotStyle::destructiveDelay &&
        index + 1 == slot.buttons.size()) {
        ui::withAnimation(ui::Animation::easeInOut(), [&] { expandDelayButton(isRight); });
        if (button.feedback)
            vibrate(style.vibrationForDestructive);
        if (button.action)
            button.action();
        return;
    }
    if (button.feedback)
        vibrate(style.vibrationForButton);
    // delay runs a copy of the action 0.5 s later on the main queue while the row closes now.
    // Other styles run the action before closing.
    if (slot.slotStyle == SwipeCellSlotStyle::delay)
        foundation::MainQueue::asyncAfter(0.5, [action = button.action] {
            if (action)
                action();
        });
    else if (button.action)
        button.action();
    // The other rows hold this row's id since its drag began: tell them it closed, or their next
    // tap would only close rows.
    resetCellAndNotify();
}

void SwipeCellModifier::expandDelayButton(bool isRight) {
    // Slides the content a full row width away from the tapped side. The tiny value carries the
    // side's sign and is nonzero, so slotView() uses it in place of the last button's offset.
    offset_ = isRight ? -frameWidth_ : frameWidth_;
    showDalayButtonWith_ = isRight ? -0.0001 : 0.0001;
}

}  // namespace tallowmark
