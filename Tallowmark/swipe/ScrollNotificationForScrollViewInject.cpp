#include "Tallowmark/swipe/ScrollNotificationForScrollViewInject.hpp"

#include "Tallowmark/swipe/SwipeCellReset.hpp"

namespace tallowmark {

ScrollNotificationForScrollViewInject::ScrollNotificationForScrollViewInject(
    ScrollWatcherInputs inputs)
    : ViewWith(std::move(inputs)) {}

ScrollNotificationForScrollViewInject::~ScrollNotificationForScrollViewInject() = default;

ui::Element ScrollNotificationForScrollViewInject::body() {
    return inputs()
        .content(*this)
        .onScrollViewFound([this](const ui::ScrollProxy& found) { scrollView_ = found; })
        .onAppear([this] { startPolling(); })
        .onDisappear([this] { stopPolling(); });
}

void ScrollNotificationForScrollViewInject::startPolling() {
    timer_ = std::make_unique<foundation::RepeatingTimer>(kPollInterval, [this] { pollOffset(); });
}

void ScrollNotificationForScrollViewInject::stopPolling() {
    timer_.reset();
}

void ScrollNotificationForScrollViewInject::pollOffset() {
    const double now = scrollView_.offset();
    if (offset_ && *offset_ == now)
        return;
    const bool firstLook = !offset_;
    offset_ = now;
    if (!firstLook)
        dismissAllSwipeCells();
}

}  // namespace tallowmark
