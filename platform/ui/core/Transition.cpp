/*
 * Builds the insertion and removal effects for each kind of transition and evaluates them at a
 * given progress. Each effect stores only the opacity and edge reached when the view is fully
 * gone; opacityAt and offsetAt interpolate from there to the view in place at progress 1.
 */
#include "platform/ui/core/Transition.hpp"

namespace ui {

namespace {
Transition::Effect merge(const Transition::Effect& a, const Transition::Effect& b) {
    // Opacities multiply and the second edge wins when both move: opacity() combined with
    // move(bottom) gives {0, bottom}.
    return {a.opacity * b.opacity, b.moveTo ? b.moveTo : a.moveTo};
}
}  // namespace

Transition Transition::identity() {
    return {};
}

Transition Transition::opacity() {
    Transition t;
    t.insertion_.opacity = t.removal_.opacity = 0;
    return t;
}

Transition Transition::move(Edge edge) {
    Transition t;
    t.insertion_.moveTo = t.removal_.moveTo = edge;
    return t;
}

Transition Transition::slide() {
    Transition t;
    t.insertion_.moveTo = Edge::leading;
    t.removal_.moveTo = Edge::trailing;
    return t;
}

Transition Transition::asymmetric(const Transition& insertion, const Transition& removal) {
    Transition t;
    t.insertion_ = insertion.insertion_;
    t.removal_ = removal.removal_;
    return t;
}

Transition Transition::combined(const Transition& other) const {
    Transition t;
    t.insertion_ = merge(insertion_, other.insertion_);
    t.removal_ = merge(removal_, other.removal_);
    return t;
}

double Transition::opacityAt(const Effect& effect, double progress) {
    // An effect opacity of 0 at progress 0.25 gives 0.25; an opacity of 0.5 at 0.5 gives 0.75.
    return effect.opacity + (1 - effect.opacity) * progress;
}

QPointF Transition::offsetAt(const Effect& effect, const QRectF& frame, double progress) {
    if (!effect.moveTo)
        return {};
    // A trailing move of a 200-wide frame at progress 0.25 is offset by (150, 0).
    double away = 1 - progress;
    switch (*effect.moveTo) {
        case Edge::top:
            return {0, -frame.height() * away};
        case Edge::bottom:
            return {0, frame.height() * away};
        case Edge::leading:
            return {-frame.width() * away, 0};
        case Edge::trailing:
            return {frame.width() * away, 0};
    }
    return {};
}

}  // namespace ui
