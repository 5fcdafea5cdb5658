/*
 * Runs a repeating offset poll while the row is on screen and some swipe row is open, and stops it
 * otherwise. The open-rows notice, appearing and disappearing all lead to followOpenRows, which
 * decides.
 */
#include "Tallowmark/swipe/ScrollNotificationForScrollViewInject.hpp"

#include "Tallowmark/swipe/OpenSwipeRows.hpp"
#include "Tallowmark/swipe/SwipeCellReset.hpp"

namespace tallowmark {

ScrollNotificationForScrollViewInject::ScrollNotificationForScrollViewInject(
    ScrollWatcherInputs inputs)
    : ViewWith(std::move(inputs)) {
    openRows_.observe(openSwipeRows::kChangedNotice,
                      [this](const foundation::Notification&) { followOpenRows(); });
}

ScrollNotificationForScrollViewInject::~ScrollNotificationForScrollViewInject() = default;

ui::Element ScrollNotificationForScrollViewInject::body() {
    return inputs()
        .content(*this)
        .onScrollViewFound([this](const ui::ScrollProxy& found) { scrollView_ = found; })
        .onAppear([this] {
            onScreen_ = true;
            followOpenRows();
        })
        .onDisappear([this] {
            onScreen_ = false;
            followOpenRows();
        });
}

void ScrollNotificationForScrollViewInject::followOpenRows() {
    if (onScreen_ && openSwipeRows::any())
        startPolling();
    else
        stopPolling();
}

// The offset when a row opened is the reference: a list moved since then closes the rows.
void ScrollNotificationForScrollViewInject::startPolling() {
    // A poll that is already running keeps its reference offset.
    if (timer_)
        return;
    offset_ = scrollView_.offset();
    timer_ = std::make_unique<foundation::RepeatingTimer>(kPollInterval, [this] { pollOffset(); });
}

void ScrollNotificationForScrollViewInject::stopPolling() {
    timer_.reset();
    // Clearing the reference makes the next start take a fresh one.
    offset_.reset();
}

void ScrollNotificationForScrollViewInject::pollOffset() {
    const double now = scrollView_.offset();
    if (offset_ && *offset_ == now)
        return;
    // With no reference, as when pollOffset is called while not polling, the offset is only
    // recorded.
    const bool firstLook = !offset_;
    offset_ = now;
    // The moved offset becomes the new reference, so rows close again only after a further move.
    if (!firstLook)
        dismissAllSwipeCells();
}

}  // namespace tallowmark
