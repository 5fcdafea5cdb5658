#pragma once
// Closes open swipe rows while their list scrolls: once a second, while the row is on screen and
// some swipe row is open, it compares the enclosing scroll view's offset with the one it saw when
// the row opened and posts the reset notice (no object) when the list has moved. With no row open
// nothing polls, so an idle list never wakes the window.
//
// Build it with scrollNotificationForScrollViewInject() (SwipeCell.hpp); like the swipe row,
// it builds its content itself.

#include <cstdint>
#include <memory>
#include <optional>

#include "Tallowmark/swipe/SwipeCellModifier.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/RepeatingTimer.hpp"
#include "platform/ui/core/View.hpp"
#include "platform/ui/layout/ScrollView.hpp"

namespace tallowmark {

struct ScrollWatcherInputs {
    SwipeCellContent content{};
    std::uint64_t contentRevision = 0;

    bool operator==(const ScrollWatcherInputs&) const = default;
};

class ScrollNotificationForScrollViewInject : public ui::ViewWith<ScrollWatcherInputs> {
  public:
    static constexpr double kPollInterval = 1.0;  // seconds

    explicit ScrollNotificationForScrollViewInject(ScrollWatcherInputs inputs);
    ~ScrollNotificationForScrollViewInject() override;

    ui::Element body() override;
    void pollOffset();
    bool isPolling() const { return timer_ != nullptr; }

  private:
    void startPolling();
    void stopPolling();
    void followOpenRows();

    std::unique_ptr<foundation::RepeatingTimer> timer_;
    // A placeholder until the row finds its scroll view: it reports offset 0.
    ui::ScrollProxy scrollView_;
    std::optional<double> offset_;
    bool onScreen_ = false;
    foundation::Observers openRows_;
};

}  // namespace tallowmark
