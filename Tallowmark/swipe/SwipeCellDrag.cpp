// The drag of a swipe row: following the finger with resistance past each side's width, the
// haptic as a destructive side's limit is crossed, and the decision on release.

#include <algorithm>
#include <cmath>

#include "Tallowmark/swipe/SwipeCellModifier.hpp"
#include "Tallowmark/swipe/SwipeCellReset.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/core/Animation.hpp"

namespace tallowmark {

// Side widths and full-swipe limits, recomputed from the inputs on each call to widths().
struct SwipeCellModifier::Widths {
    double left = 0;   // wL
    double right = 0;  // wR
    // A side's limit is the larger of destructiveWidth and its width plus 70: width 160 and
    // destructiveWidth 180 give 230.
    double leftLimit = 0;
    double rightLimit = 0;
    bool leftDestructive = false;
    bool rightDestructive = false;
};

SwipeCellModifier::Widths SwipeCellModifier::widths() const {
    const auto& style = inputs().swipeCellStyle;
    Widths w;
    // A missing side counts as width 0 and not destructive, with limit max(destructiveWidth, 70).
    if (const auto& left = inputs().leftSlot) {
        w.left = left->width();
        w.leftDestructive = left->isDestructive();
    }
    if (const auto& right = inputs().rightSlot) {
        w.right = right->width();
        w.rightDestructive = right->isDestructive();
    }
    w.leftLimit = std::max(style.destructiveWidth, w.left + 70);
    w.rightLimit = std::max(style.destructiveWidth, w.right + 70);
    return w;
}

// One notice per drag, so that every other row closes.
void SwipeCellModifier::announceDrag() {
    // After the first call of a drag the shared ID already matches, so later calls post nothing.
    if (*currentCellID_ == cellID_)
        return;
    currentCellID_ = std::optional<foundation::Uuid>(cellID_);
    foundation::NotificationCenter::defaultCenter().post(kSwipeCellResetNotice, cellID_);
}

void SwipeCellModifier::feed(double pulled, double limit) {
    // Each crossing of the limit vibrates once. With limit 230, pulling to 240 vibrates
    // (feedOnce), back to 220 vibrates (feedAgain), and out to 240 again vibrates (feedOnce).
    if (pulled > limit && feedStatus_ != FeedStatus::feedOnce) {
        vibrate(inputs().swipeCellStyle.vibrationForDestructive);
        feedStatus_ = FeedStatus::feedOnce;
    } else if (pulled <= limit && feedStatus_ == FeedStatus::feedOnce) {
        vibrate(inputs().swipeCellStyle.vibrationForDestructive);
        feedStatus_ = FeedStatus::feedAgain;
    }
}

void SwipeCellModifier::dragChanged(const ui::DragValue& value) {
    autoReset_.reset();
    announceDrag();
    const Widths w = widths();
    // t is the horizontal travel from where the drag began; each status reads it against its own
    // resting offset.
    const double t = value.translation.width();
    switch (*status_) {
        case CellStatus::showCell:
            followClosed(t, w);
            break;
        case CellStatus::showLeftSlot:
            followLeftOpen(t, w);
            break;
        case CellStatus::showRightSlot:
            followRightOpen(t, w);
            break;
    }
    if (observesOffset())
        offsetChanged(*offset_);
}

void SwipeCellModifier::followClosed(double t, const Widths& w) {
    // A row that opens on one side only cannot move the other way: with position left, a leftward
    // drag stays at 0.
    if (cellPosition_ == SwipeCellSlotPosition::left)
        t = std::max(t, 0.0);
    else if (cellPosition_ == SwipeCellSlotPosition::right)
        t = std::min(t, 0.0);
    // Past a non-destructive side's width the row moves half as far: width 100 and t 140 give 120.
    if (t > 0 && !w.leftDestructive && t > w.left)
        t = w.left + (t - w.left) / 2;
    // A destructive side follows freely up to its limit and at half rate beyond it: limit 230 and
    // t 270 give 250.
    if (t > 0 && w.leftDestructive) {
        feed(t, w.leftLimit);
        if (t > w.leftLimit)
            t = w.leftLimit + (t - w.leftLimit) / 2;
    }
    // The right side mirrors the left, with the travel negated.
    if (t < 0 && !w.rightDestructive && t < -w.right)
        t = -w.right - (-t - w.right) / 2;
    if (t < 0 && w.rightDestructive) {
        feed(-t, w.rightLimit);
        if (t < -w.rightLimit)
            t = -w.rightLimit - (-t - w.rightLimit) / 2;
    }
    ui::withAnimation(ui::Animation::easeInOut(), [&] { offset_ = t; });
    animateSlotOffset(false, inputs().leftSlot);
    animateSlotOffset(true, inputs().rightSlot);
}

void SwipeCellModifier::followLeftOpen(double t, const Widths& w) {
    double next;
    if (!w.leftDestructive) {
        // With the left side open, a non-destructive side moves only a tenth of any further
        // outward pull: width 100 and t 50 give 105.
        next = t <= 0 ? w.left + t : w.left + t / 10;
    } else if (t <= 0) {
        next = w.left + t;
    } else {
        // A destructive side compares the whole pull (open width plus t) with its limit and moves
        // a fifth past it: width 160, limit 230 and t 100 give 236.
        feed(t + w.left, w.leftLimit);
        next =
            t + w.left <= w.leftLimit ? w.left + t : w.leftLimit + (t + w.left - w.leftLimit) / 5;
    }
    ui::withAnimation(ui::Animation::easeInOut(), [&] {
        offset_ = next;
        animateSlotOffset(false, inputs().leftSlot);
        animateSlotOffset(true, inputs().rightSlot);
    });
}

void SwipeCellModifier::followRightOpen(double t, const Widths& w) {
    double next;
    if (!w.rightDestructive) {
        // The mirror of the left case: width 100 and t -50 give -105.
        next = t <= 0 ? t / 10 - w.right : t - w.right;
    } else if (t >= 0) {
        next = t - w.right;
    } else {
        feed(w.right - t, w.rightLimit);
        next = w.right - t <= w.rightLimit ? t - w.right
                                           : -w.rightLimit - (w.right - t - w.rightLimit) / 5;
    }
    ui::withAnimation(ui::Animation::easeInOut(), [&] {
        offset_ = next;
        animateSlotOffset(false, inputs().leftSlot);
        animateSlotOffset(true, inputs().rightSlot);
    });
}

void SwipeCellModifier::dragEnded(const ui::DragValue& value) {
    announceDrag();
    const auto& style = inputs().swipeCellStyle;
    // The drag came back inside the limit and is near enough to closed. With destructiveWidth 180
    // and dismissWidth 20, any offset magnitude under 160 closes the row.
    if (feedStatus_ == FeedStatus::feedAgain &&
        style.dismissWidth < style.destructiveWidth - std::abs(*offset_)) {
        resetCell();
        return;
    }
    const Widths w = widths();
    const double t = value.translation.width();
    switch (*status_) {
        case CellStatus::showCell:
            return endClosed(t, w);
        case CellStatus::showLeftSlot:
            return endLeftOpen(t, w);
        case CellStatus::showRightSlot:
            return endRightOpen(t, w);
    }
}

void SwipeCellModifier::endClosed(double t, const Widths& w) {
    const double appear = inputs().swipeCellStyle.appearWidth;
    // Short drags close the row: with appearWidth 60, any t between -60 and 60 resets it.
    if (std::abs(t) < appear)
        return resetCell();
    // The left side is tried first. On a destructive side with limit 230 and appearWidth 60, t 100
    // opens it and t 250 runs a full swipe.
    if (opensLeft(cellPosition_)) {
        if (w.leftDestructive && t >= appear && t <= w.leftLimit)
            return openLeft();
        if (w.leftDestructive && t > w.leftLimit)
            return fullSwipe(false);
        if (!w.leftDestructive && t >= appear)
            return openLeft();
    }
    if (opensRight(cellPosition_)) {
        if (w.rightDestructive && t >= -w.rightLimit && t <= -appear)
            return openRight();
        if (w.rightDestructive && t < -w.rightLimit)
            return fullSwipe(true);
        if (!w.rightDestructive && t <= -appear)
            return openRight();
    }
}

void SwipeCellModifier::endLeftOpen(double t, const Widths& w) {
    const double dismiss = inputs().swipeCellStyle.dismissWidth;
    // A small release that stays within the limit keeps the side open.
    if (std::abs(t) < dismiss && t + w.left <= w.leftLimit)
        return openLeft();
    // Released while still past the destructive limit.
    if (w.leftDestructive && feedStatus_ == FeedStatus::feedOnce)
        return fullSwipe(false);
    // Only a leftward move of at least dismissWidth closes the row; any other release springs back
    // open.
    if (t < 0 && t <= -dismiss)
        return resetCell();
    openLeft();
}

void SwipeCellModifier::endRightOpen(double t, const Widths& w) {
    const double dismiss = inputs().swipeCellStyle.dismissWidth;
    if (std::abs(t) < dismiss && w.right - t <= w.rightLimit)
        return openRight();
    if (w.rightDestructive && feedStatus_ == FeedStatus::feedOnce)
        return fullSwipe(true);
    // Only a rightward move of at least dismissWidth closes the row.
    if (t > 0 && t >= dismiss)
        return resetCell();
    openRight();
}

void SwipeCellModifier::openLeft() {
    // The slot's own appearAnimation is used; without a slot the change is not animated.
    if (const auto& slot = inputs().leftSlot)
        ui::withAnimation(slot->appearAnimation, [this] { openLeftSlot(); });
    else
        openLeftSlot();
}

void SwipeCellModifier::openRight() {
    if (const auto& slot = inputs().rightSlot)
        ui::withAnimation(slot->appearAnimation, [this] { openRightSlot(); });
    else
        openRightSlot();
}

void SwipeCellModifier::openLeftSlot() {
    // The resting offset equals the side's width, which is 0 when the side has no slot.
    offset_ = widths().left;
    animateSlotOffset(false, inputs().leftSlot);
    animateSlotOffset(true, inputs().rightSlot);
    setStatus(CellStatus::showLeftSlot);
}

void SwipeCellModifier::openRightSlot() {
    offset_ = -widths().right;
    animateSlotOffset(false, inputs().leftSlot);
    animateSlotOffset(true, inputs().rightSlot);
    setStatus(CellStatus::showRightSlot);
}

// A side without buttons has nothing to run: the row only closes.
void SwipeCellModifier::fullSwipe(bool isRight) {
    // The row closes first, and the last button's action runs half a second later. The action is
    // copied into the task, so later changes to the inputs do not alter what runs.
    resetCell();
    const auto& slot = isRight ? inputs().rightSlot : inputs().leftSlot;
    if (!slot || slot->buttons.empty())
        return;
    foundation::MainQueue::asyncAfter(0.5, [action = slot->buttons.back().action] {
        if (action)
            action();
    });
}

}  // namespace tallowmark
