#pragma once
// Turns one list row into a swipe row: the content follows a sideways drag and uncovers the
// buttons of a side lying under it; a release opens the side, closes the row or (on a
// destructive side dragged past its limit) runs the side's last button. An open row closes on a
// tap on any swipe row, after the style's reset time, when another row starts a drag, and on
// every reset notice with no object (scroll watchers, dismissAllSwipeCells()).
//
// Build it with swipeCell() (SwipeCell.hpp). The row content is built by the modifier itself
// (`content(owner)` with the modifier as owner), so that its state changes while dragging
// evaluate this row alone; `contentRevision` tells it when the content changed.

#include <cstdint>
#include <memory>
#include <optional>

#include "Tallowmark/swipe/CellStatus.hpp"
#include "Tallowmark/swipe/FeedStatus.hpp"
#include "Tallowmark/swipe/SwipeCellSlot.hpp"
#include "Tallowmark/swipe/SwipeCellSlotPosition.hpp"
#include "Tallowmark/swipe/SwipeCellStyle.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/RepeatingTimer.hpp"
#include "platform/foundation/Uuid.hpp"
#include "platform/ui/core/Gesture.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

using SwipeCellContent = ui::Action<ui::Element(ui::View& owner)>;

struct SwipeCellInputs {
    SwipeCellContent content{};
    std::uint64_t contentRevision = 0;
    std::optional<SwipeCellSlot> leftSlot{};
    std::optional<SwipeCellSlot> rightSlot{};
    SwipeCellStyle swipeCellStyle{};
    bool clip = false;

    bool operator==(const SwipeCellInputs&) const = default;
};

class SwipeCellModifier : public ui::ViewWith<SwipeCellInputs> {
  public:
    // Sentinels of positions not measured or placed yet.
    static constexpr double kUnmeasuredWidth = 99999;
    static constexpr double kUnplacedLeft = -10000;
    static constexpr double kUnplacedRight = 10000;

    // `cellPosition` is taken the first time only: a row keeps the sides it was made with.
    SwipeCellModifier(SwipeCellInputs inputs, SwipeCellSlotPosition cellPosition);
    ~SwipeCellModifier() override;

    ui::Element body() override;

    // Closing and opening.
    void resetCell();
    void resetCellAndNotify();
    void setStatus(CellStatus status);
    void animateSlotOffset(bool isRight, const std::optional<SwipeCellSlot>& slot);
    void openLeftSlot();
    void openRightSlot();
    void fullSwipe(bool isRight);

    // The drag (translation in points, positive to the right).
    void dragChanged(const ui::DragValue& value);
    void dragEnded(const ui::DragValue& value);

    // The buttons.
    double slotOffset(std::size_t index, std::size_t count, bool isRight, double width);
    void slotButtonTapped(const SwipeCellSlot& slot, bool isRight, std::size_t index);
    void expandDelayButton(bool isRight);

    // What the row shows now.
    const foundation::Uuid& cellID() const { return cellID_; }
    SwipeCellSlotPosition cellPosition() const { return cellPosition_; }
    CellStatus status() const { return *status_; }
    double offset() const { return *offset_; }
    double spaceWidth() const { return *spaceWidth_; }
    FeedStatus feedStatus() const { return feedStatus_; }
    const std::optional<foundation::Uuid>& currentCellID() const { return *currentCellID_; }
    bool autoResetPending() const { return autoReset_ != nullptr; }

  private:
    struct Widths;
    Widths widths() const;

    void announceDrag();
    void feed(double pulled, double limit);
    void followClosed(double t, const Widths& w);
    void followLeftOpen(double t, const Widths& w);
    void followRightOpen(double t, const Widths& w);
    void endClosed(double t, const Widths& w);
    void endLeftOpen(double t, const Widths& w);
    void endRightOpen(double t, const Widths& w);
    void openLeft();
    void openRight();
    void receiveResetNotice(const foundation::Notification& notice);
    void statusChanged(CellStatus status);
    void offsetChanged(double x);
    bool observesOffset() const;

    ui::Element contentLayer();
    ui::Element slotLayer(bool isRight);
    ui::Element slotView(const SwipeCellSlot& slot, bool isRight, double width, double height);
    ui::Element buttonCell(const SwipeCellSlot& slot, bool isRight, std::size_t index, double width,
                           double height, double shift, double z);
    ui::Element buttonView(const SwipeCellButton& button) const;
    void placeDestructiveRest(bool isRight, std::size_t count, double width);

    const SwipeCellSlotPosition cellPosition_;
    const foundation::Uuid cellID_ = foundation::Uuid::make();
    ui::State<CellStatus> status_{CellStatus::showCell};
    ui::State<double> showDalayButtonWith_{0};
    ui::State<double> offset_{0};
    double frameWidth_ = kUnmeasuredWidth;
    ui::State<double> leftOffset_{kUnplacedLeft};
    ui::State<double> rightOffset_{kUnplacedRight};
    ui::State<double> spaceWidth_{0};
    ui::State<std::optional<foundation::Uuid>> currentCellID_{std::nullopt};
    FeedStatus feedStatus_ = FeedStatus::none;
    std::unique_ptr<foundation::RepeatingTimer> autoReset_;
    foundation::Observers resetNotice_;
};

}  // namespace tallowmark
