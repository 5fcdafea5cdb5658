#pragma once
// The parts a node can play in what a touch does. The host's routing walks a touch's path and
// asks each node through Node's touch methods (admitsTouch, gestures, scrollable, tapTarget);
// it never asks what kind a node is.

#include <QPointF>
#include <functional>
#include <optional>

#include "platform/ui/core/Gesture.hpp"

namespace ui {

class HostedWidget;

// Gestures attached to a subtree: a tap (of a count), a long press and a drag, and how they
// arbitrate with the gestures around and inside them.
struct AttachedGestures {
    std::function<void()> tap;
    int tapCount = 1;
    bool highPriority = false;
    std::function<void()> longPress;
    double longPressDuration = defaultLongPressDuration;
    std::optional<DragGesture> drag;
    GestureMask mask = GestureMask::all;
    bool simultaneous = false;
};

// Content that scrolls under drags, the wheel, its indicator and the paging keys.
class Scrollable {
  public:
    virtual double offset() const = 0;       // where it is going
    virtual double shownOffset() const = 0;  // where it is drawn now (on its way while animated)
    virtual double maxOffset() const = 0;
    virtual void setOffset(double offset) = 0;
    virtual void scrollBy(double delta) = 0;
    // A press in the strip along the trailing edge takes the indicator; grabbing it answers how
    // many points of offset the content moves per point the finger moves.
    virtual bool indicatorStripContains(QPointF point) const = 0;
    virtual double grabIndicator(QPointF point) = 0;
    virtual void page(int pages) = 0;
    virtual void scrollToEnd(bool bottom) = 0;

  protected:
    ~Scrollable() = default;
};

// A control that takes a tap itself (a button, a hosted widget): the innermost one on the path
// wins the tap over the plain tap gestures around it, and a press on it leaves editing alone.
class TapTarget {
  public:
    // Whether it shows being pressed while the finger is down (buttons do; widgets draw their
    // own).
    virtual bool showsPress() const { return false; }
    virtual void setPressed(bool) {}
    // What a tap at `point` (window coordinates) does; empty when it does nothing.
    virtual std::function<void()> tapAction(QPointF point) = 0;
    // The hosted widget behind it, for touches that start on the widget itself.
    virtual HostedWidget* hostedWidget() const { return nullptr; }

  protected:
    ~TapTarget() = default;
};

}  // namespace ui
