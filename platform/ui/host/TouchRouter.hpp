#pragma once
// The host's touch routing (internal): the hit path of a touch, taps and their counts, long
// presses, drags handed to the innermost taker, scrolling by drag, indicator and wheel. It asks
// the nodes on the path what they take (Node's touch methods), never what kind they are.

#include <QPointF>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/hosted/HostedTouches.hpp"

namespace ui {

class HostImpl;
class Node;

class TouchRouter : public HostedTouches {
  public:
    explicit TouchRouter(HostImpl& host) : host_(host) {}
    ~TouchRouter() { abandon(); }
    TouchRouter(const TouchRouter&) = delete;
    TouchRouter& operator=(const TouchRouter&) = delete;

    // Touches in window coordinates, delivered to the top layer.
    void down(QPointF point) override;
    void move(QPointF point) override;
    void up(QPointF point) override;
    void wheel(QPointF point, double deltaY);

    // A touch starting on a hosted widget: whether the host routes it (the widget does not
    // see the press now); whether a drag or scroll took the routed touch; dropping it.
    bool routesHostedPress(HostedWidget& control, QPointF point, HostedGestures gestures) override;
    bool taken() const override { return touch_.drag || touch_.scroll || touch_.sheetDrag; }
    bool hostedEnabled(const HostedWidget& control) const override;
    void abandon() override;

  private:
    struct Touch {
        bool active = false;
        QPointF start, last;
        std::vector<std::shared_ptr<Node>> path;
        std::vector<char> enabled;  // per path entry: its gestures may act (masks, disabled)
        std::vector<std::uint64_t> declined;  // drags that turned the direction down
        std::vector<Node*> alongside;         // simultaneous drags under way
        Node* drag = nullptr;                 // the node whose drag took the touch
        Node* scroll = nullptr;               // the node scrolling under the touch
        double scrollStart = 0;
        double indicatorRatio = 0;  // while the indicator is dragged: offset per point moved
        bool onBackdrop = false;    // a press beside the sheet on top, on the dimmed window
        bool cancelledTap = false;
        bool sheetDrag = false;
        std::uint64_t generation = 0;
        bool longPressFired = false;
        foundation::MainQueue::Ticket longPressTicket = 0;
        Node* pressed = nullptr;  // the tap target showing the press
    };

    void pressTapTarget();
    void scheduleLongPress();
    void fireLongPress();
    void refresh();
    void enableAlongPath();
    bool enabledAt(const Node* node) const;
    Node* recognizeDrag(QPointF delta, double distance);
    bool startsDrag(const Node& node, QPointF delta, double distance);
    void moveAlongside(QPointF point, double distance, bool ending);
    bool grabIndicator(QPointF point);
    void followScroll(QPointF delta);
    void releasePress();
    bool dismissSheetByBackdrop(QPointF point);
    int countTap(QPointF point);
    void tap(const Touch& touch, QPointF point);
    void endEditingOutside(const std::vector<std::shared_ptr<Node>>& path);

    HostImpl& host_;
    Touch touch_;
    double lastTapTime_ = -1;
    QPointF lastTapPoint_;
    int tapCount_ = 0;
};

}  // namespace ui
