#pragma once
// The host's touch routing as a hosted widget sees it: a touch that starts on the widget may be
// routed by the host (to the gestures around it) before the widget sees it.

#include <QPointF>

#include "platform/ui/hosted/HostedWidget.hpp"

namespace ui {

class HostedTouches {
  public:
    // Whether the host routes a press on `control` (the widget does not see it now).
    virtual bool routesHostedPress(HostedWidget& control, QPointF point,
                                   HostedGestures gestures) = 0;
    // The routed touch, in window coordinates.
    virtual void down(QPointF point) = 0;
    virtual void move(QPointF point) = 0;
    virtual void up(QPointF point) = 0;
    // Whether a drag or a scroll took the routed touch.
    virtual bool taken() const = 0;
    // Whether the masks along the touch's path leave the widget its touches.
    virtual bool hostedEnabled(const HostedWidget& control) const = 0;
    // Drops the routed touch (the widget takes it over).
    virtual void abandon() = 0;

  protected:
    ~HostedTouches() = default;
};

}  // namespace ui
