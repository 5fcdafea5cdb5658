#pragma once
// How a view comes and goes when it is inserted into or removed from the tree during an
// animated change (withAnimation, or an .animation modifier whose value changed):
//     when(*showPanel_, [] { return Panel().transition(ui::Transition::move(ui::Edge::bottom)); })
// Without an animation views appear and vanish at once. A removed view is drawn where it last
// was until its removal has played; it takes no touches meanwhile.

#include <QPointF>
#include <QRectF>
#include <optional>

#include "platform/ui/core/Geometry.hpp"

namespace ui {

class Transition {
  public:
    // What one direction does at the far end (the view fully gone).
    struct Effect {
        double opacity = 1;            // 0 for a fade
        std::optional<Edge> moveTo{};  // moved out by its own size toward this edge
        bool operator==(const Effect&) const = default;
    };

    static Transition identity();
    static Transition opacity();
    static Transition move(Edge edge);
    // In from the leading edge, out toward the trailing edge.
    static Transition slide();
    static Transition asymmetric(const Transition& insertion, const Transition& removal);
    // Both at once: .move(Edge::bottom).combined(Transition::opacity())
    Transition combined(const Transition& other) const;

    const Effect& insertion() const { return insertion_; }
    const Effect& removal() const { return removal_; }

    // The drawing of a view of `frame` at `progress` (1: in place, 0: fully gone).
    static double opacityAt(const Effect& effect, double progress);
    static QPointF offsetAt(const Effect& effect, const QRectF& frame, double progress);

  private:
    Effect insertion_, removal_;
};

}  // namespace ui
