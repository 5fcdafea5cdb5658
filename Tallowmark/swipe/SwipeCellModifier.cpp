/*
 * Builds the swipe row's view and keeps its open or closed state. body() stacks the row content
 * above both sides' button layers and sends horizontal drags to dragChanged() and dragEnded(). The
 * fields that drive drawing are ui::State values (status_, offset_, leftOffset_, rightOffset_,
 * spaceWidth_, currentCellID_); frameWidth_, feedStatus_ and the autoReset_ timer are plain
 * members. setStatus() and resetCell() keep openSwipeRows in step with the status, and a real
 * status change reaches statusChanged(), which runs the uncovered side's showAction. Rows talk
 * through the reset notice: another row's id closes this row and is kept in currentCellID_, which
 * turns taps on the content into close-all taps.
 */
#include "Tallowmark/swipe/SwipeCellModifier.hpp"

#include <any>

#include "Tallowmark/swipe/CellStatusKey.hpp"
#include "Tallowmark/swipe/OpenSwipeRows.hpp"
#include "Tallowmark/swipe/SwipeCellReset.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {

// cellPosition is stored once in a const member. The reset observer is registered as the row is
// built, so even a row that never opened closes when another row announces a drag.
SwipeCellModifier::SwipeCellModifier(SwipeCellInputs inputs, SwipeCellSlotPosition cellPosition)
    : ViewWith(std::move(inputs)), cellPosition_(cellPosition) {
    resetNotice_.observe(kSwipeCellResetNotice, [this](const foundation::Notification& notice) {
        receiveResetNotice(notice);
    });
}

// Reports the row as closed to openSwipeRows on destruction, whatever its status, as resetCell()
// and setStatus(showCell) also do.
SwipeCellModifier::~SwipeCellModifier() {
    openSwipeRows::closed(this);
}

ui::Element SwipeCellModifier::body() {
    using namespace ui;
    // The content sits at z 3 over a background stack where the right side (z 2) lies above the
    // left (z 1). contentShape makes the whole rectangle take the drag, even over empty space, and
    // a minimumDistance of 0 starts the drag at the first touch.
    Element row =
        ZStack({contentLayer().zIndex(3)})
            .background(ZStack({slotLayer(false).zIndex(1), slotLayer(true).zIndex(2)}))
            .contentShape(Rectangle())
            .gesture(DragGesture{.minimumDistance = 0,
                                 .horizontalOnly = true,
                                 .onChanged = [this](const DragValue& v) { dragChanged(v); },
                                 .onEnded = [this](const DragValue& v) { dragEnded(v); }},
                     GestureMask::all);
    // Without clipping, the button cells can draw past the row's bounds. Each cell is as wide as
    // the row and rests just outside it.
    return inputs().clip ? row.clipped() : row;
}

ui::Element SwipeCellModifier::contentLayer() {
    using namespace ui;
    // The content fills the row's width, aligned by the style, and reads the current status
    // through the cellStatusKey environment value.
    FrameLimits filling;
    filling.maxWidth = infinity;
    filling.alignment = inputs().swipeCellStyle.alignment;
    Element content = inputs().content(*this).frame(filling).environment(cellStatusKey, *status_);
    // While any row is swiped or open, a tap on a row closes the rows instead of reaching the
    // row's content.
    if (currentCellID_->has_value())
        content = content.highPriorityGesture(TapGesture{.count = 4}, GestureMask::none)
                      .contentShape(Rectangle())
                      .onTapGesture([this] { resetCellAndNotify(); });
    // This offset slides the content: positive values move it right and uncover the left side,
    // negative values uncover the right.
    return content.offset(*offset_, 0);
}

ui::Element SwipeCellModifier::slotLayer(bool isRight) {
    // A side with no slot gives an empty element, so no GeometryReader is built for it.
    const auto& slot = isRight ? inputs().rightSlot : inputs().leftSlot;
    if (!slot)
        return {};
    return ui::GeometryReader([this, isRight](const ui::GeometryProxy& proxy) {
        // The slot is read again when the reader evaluates, not taken from the enclosing call, and
        // an empty element is still returned if that side is absent then.
        const auto& current = isRight ? inputs().rightSlot : inputs().leftSlot;
        if (!current)
            return ui::Element();
        // The proxy's width is the row's width. slotView() uses it as each button cell's width,
        // and the first call also stores it in frameWidth_.
        return slotView(*current, isRight, proxy.width(), proxy.height());
    });
}

void SwipeCellModifier::resetCell() {
    // wasOpen is read before status_ is overwritten, so statusChanged() runs only when the row
    // really leaves another status.
    const bool wasOpen = *status_ != CellStatus::showCell;
    status_ = CellStatus::showCell;
    // Whichever side was uncovered, the row slides back in one ease-in-out.
    ui::withAnimation(ui::Animation::easeInOut(), [&] {
        offset_ = 0.0;
        // The sides' rest offsets return to one row width outside the row only once the width has
        // been measured. Before that they keep their unplaced sentinels, which
        // placeDestructiveRest() looks for. For example, a 375-point row gives leftOffset_ -375
        // and rightOffset_ 375.
        if (frameWidth_ != kUnmeasuredWidth) {
            leftOffset_ = -frameWidth_;
            rightOffset_ = frameWidth_;
        }
        spaceWidth_ = 0.0;
        showDalayButtonWith_ = 0.0;
    });
    // Clears the pull stage, destroys the auto-reset timer and drops the id of the row being
    // dragged, so taps reach the content again.
    feedStatus_ = FeedStatus::none;
    autoReset_.reset();
    currentCellID_ = std::optional<foundation::Uuid>();
    if (wasOpen)
        statusChanged(CellStatus::showCell);
    // Reports the row as closed even if it already was.
    openSwipeRows::closed(this);
}

// Closes this row, then posts the notice with no object. receiveResetNotice() answers it in every
// row, this one included, by running resetCell() and storing nullopt in currentCellID_.
void SwipeCellModifier::resetCellAndNotify() {
    resetCell();
    dismissAllSwipeCells();
}

void SwipeCellModifier::setStatus(CellStatus status) {
    // changed is captured before the assignment, so statusChanged() fires only on a real
    // transition, while openSwipeRows is told on every call.
    const bool changed = *status_ != status;
    status_ = status;
    if (status == CellStatus::showCell)
        openSwipeRows::closed(this);
    else
        openSwipeRows::opened(this);
    if (changed)
        statusChanged(status);
    // With an autoResetTime, each call replaces any earlier timer and so restarts the countdown.
    // Without one, the function returns here.
    const auto& after = inputs().swipeCellStyle.autoResetTime;
    if (!after)
        return;
    // Closing by itself, the row tells the others too, which still hold its id since its drag.
    autoReset_ =
        std::make_unique<foundation::RepeatingTimer>(*after, [this] { resetCellAndNotify(); });
}

void SwipeCellModifier::receiveResetNotice(const foundation::Notification& notice) {
    // any_cast on a pointer gives null when the notice carries no Uuid. That is how a close-all
    // notice is told apart from another row's drag.
    const auto* sender = std::any_cast<foundation::Uuid>(&notice.object);
    // A row ignores the notice carrying its own id, so announcing its drag doesn't close it.
    if (sender && *sender == cellID_)
        return;
    resetCell();
    // Set after resetCell() cleared it: the sender's id makes this row's taps close rows. A notice
    // with no object leaves it empty.
    currentCellID_ = sender ? std::optional<foundation::Uuid>(*sender) : std::nullopt;
}

void SwipeCellModifier::statusChanged(CellStatus status) {
    // Only showLeftSlot and showRightSlot map to a side. Any other status leaves slot null, so
    // nothing runs.
    const std::optional<SwipeCellSlot>* slot = nullptr;
    if (status == CellStatus::showLeftSlot)
        slot = &inputs().leftSlot;
    else if (status == CellStatus::showRightSlot)
        slot = &inputs().rightSlot;
    if (slot && *slot && (*slot)->showAction)
        (*slot)->showAction();
}

void SwipeCellModifier::animateSlotOffset(bool isRight, const std::optional<SwipeCellSlot>& slot) {
    // Moves the rest offset of a destructive side's last button. An absent, non-destructive or
    // empty side goes back to hidden, one row width outside, using the side's appear animation, or
    // a 0.5 s ease-out when the side is absent.
    ui::State<double>& rest = isRight ? rightOffset_ : leftOffset_;
    const double hidden = isRight ? frameWidth_ : -frameWidth_;
    if (!slot || !slot->isDestructive() || slot->buttons.empty()) {
        ui::withAnimation(slot ? slot->appearAnimation : ui::Animation::easeOut(0.5),
                          [&] { rest = hidden; });
        return;
    }
    const double count = double(slot->buttons.size());
    // In feedOnce the last button's cell moves with the whole offset. For example, a 375 row at
    // offset -250 on the right side gives rest 125, so the cell covers the 250 uncovered points
    // from 125 to 375.
    if (feedStatus_ == FeedStatus::feedOnce) {
        // The last button covers the whole uncovered part of the row.
        ui::withAnimation(isRight ? ui::Animation::easeInOut() : slot->appearAnimation, [&] {
            rest = isRight ? frameWidth_ + *offset_ : *offset_ - frameWidth_;
        });
        return;
    }
    // Otherwise it moves by 1/count of the offset, as the outermost button does in slotOffset().
    // For example, three right buttons on a 375 row at offset -180 give 375 - 60 = 315.
    ui::withAnimation(slot->appearAnimation, [&] { rest = *offset_ / count + hidden; });
}

bool SwipeCellModifier::observesOffset() const {
    // True when either side is a single destructive button, the same test offsetChanged() applies
    // to each side.
    auto singleDestructive = [](const std::optional<SwipeCellSlot>& slot) {
        return slot && slot->buttons.size() == 1 && slot->isDestructive();
    };
    return singleDestructive(inputs().leftSlot) || singleDestructive(inputs().rightSlot);
}

void SwipeCellModifier::offsetChanged(double x) {
    auto single = [](const std::optional<SwipeCellSlot>& slot) {
        return slot && slot->buttons.size() == 1 && slot->isDestructive();
    };
    const std::optional<SwipeCellSlot>* slot = nullptr;
    // The sign picks the side: a positive x uncovers the left side, a negative x the right. Only a
    // single destructive button on that side is handled.
    if (x > 0 && single(inputs().leftSlot))
        slot = &inputs().leftSlot;
    else if (x < 0 && single(inputs().rightSlot))
        slot = &inputs().rightSlot;
    if (!slot)
        return;
    const double buttonWidth = (*slot)->buttonWidth;
    if (feedStatus_ == FeedStatus::feedOnce) {
        // pulled is how far the drag goes past the button, signed by direction. With a 60-point
        // button, x 100 gives 40 and x -100 gives -40. buttonCell() shifts the label by the
        // resulting spaceWidth_.
        const double pulled = x > 0 ? x - buttonWidth : -(-x - buttonWidth);
        ui::withAnimation(ui::Animation::easeInOut(), [&] { spaceWidth_ = pulled; });
    }
    // In feedAgain the label eases back to no extra shift.
    if (feedStatus_ == FeedStatus::feedAgain)
        ui::withAnimation(ui::Animation::easeInOut(), [&] { spaceWidth_ = 0.0; });
}

}  // namespace tallowmark
