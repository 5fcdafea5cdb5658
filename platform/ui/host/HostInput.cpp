// The host's touch routing: hit paths, taps and their counts, long presses, drags handed to the
// innermost taker, scrolling by drag and wheel.

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/detail/HostImpl.hpp"
#include "platform/ui/detail/Hosted.hpp"
#include "platform/ui/detail/Nodes.hpp"
#include "platform/ui/detail/ScrollNodes.hpp"

namespace ui {

// --- touches

namespace {
// Depth-first search that builds `path` from the root to the innermost node taking the point and
// returns whether one was found. A gesture with hit testing off, a clipped draw node whose clip
// excludes the point, or a scroll view whose frame misses the point refuses its whole subtree.
// Children are tried front to back, and a node takes the point itself only when no child does and
// its own content is hit.
bool hitPath(Node& node, QPointF point, std::vector<std::shared_ptr<Node>>& path) {
    if (auto* gesture = dynamic_cast<GestureNode*>(&node); gesture && !gesture->hitTesting)
        return false;
    if (auto* draw = dynamic_cast<DrawNode*>(&node);
        draw && draw->clip && !draw->clipPath().contains(point))
        return false;
    if (dynamic_cast<ScrollViewNode*>(&node) && !node.frame().contains(point))
        return false;
    path.push_back(node.shared_from_this());
    const auto children = node.drawOrder();  // the one drawn in front takes the touch
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (hitPath(**it, point, path))
            return true;
    if (node.hitsContent(point))
        return true;
    // Popping on failure leaves `path` as it was, so the parent's next child starts from the same
    // prefix.
    path.pop_back();
    return false;
}

// Start and current points are given in the node's frame, and the translation is their raw
// difference. For example, with the frame at (10,20), start (15,25) and now (45,5), the start is
// (5,5), now is (35,-15) and the translation is (30,-20).
DragValue dragValue(const Node& node, QPointF start, QPointF now) {
    QPointF origin = node.frame().topLeft();
    return {start - origin, now - origin, QSizeF(now.x() - start.x(), now.y() - start.y())};
}
}  // namespace

// A new touch cancels any long press still pending from the last one, resets all touch state and
// records the generation for refreshTouch. A press outside a top sheet's rect counts as on the
// backdrop: no path is built, pointerMove ignores the touch, and pointerUp may dismiss the sheet.
void HostImpl::pointerDown(QPointF point) {
    if (touch_.longPressTicket)
        foundation::MainQueue::cancel(touch_.longPressTicket);
    touch_ = {};
    touch_.active = true;
    touch_.generation = generation_;
    touch_.start = touch_.last = point;
    Layer& top = *layers.back();
    touch_.onBackdrop = top.kind == Layer::Kind::sheet && !top.rect.contains(point);
    if (!top.tree || touch_.onBackdrop)
        return;
    hitPath(*top.tree, point, touch_.path);
    // The masks must be computed before the loops below, because enabledAt reads `touch_.enabled`.
    enableAlongPath();
    endEditingOutside(touch_.path);
    // A grabbed indicator owns the touch, so no button shows pressed and no long press is
    // scheduled.
    if (grabIndicator(point))
        return;
    // Only the innermost button on the path is considered: the loop stops at the first button even
    // when it is disabled, so an outer button never lights up through an inner one.
    for (auto it = touch_.path.rbegin(); it != touch_.path.rend(); ++it) {
        if (auto* button = dynamic_cast<ButtonNode*>(it->get())) {
            if (button->enabled() && enabledAt(button)) {
                button->pressed = true;
                touch_.pressed = button;
                repaint();
            }
            break;
        }
    }
    // Only the innermost enabled long-press gesture arms the timer. When it fires, the callback
    // searches the path again after refreshTouch, because a rebuild may have replaced the node
    // that armed it.
    for (auto it = touch_.path.rbegin(); it != touch_.path.rend(); ++it) {
        auto* gesture = dynamic_cast<GestureNode*>(it->get());
        if (!gesture || !gesture->longPress || !enabledAt(gesture))
            continue;
        touch_.longPressTicket =
            foundation::MainQueue::schedule(gesture->longPressDuration, [this] {
                touch_.longPressTicket = 0;
                refreshTouch();
                // No long press fires once the touch has ended, moved past the tap slop, or been
                // taken by a drag or a scroll.
                if (!touch_.active || touch_.cancelledTap || touch_.drag || touch_.scroll)
                    return;
                for (auto node = touch_.path.rbegin(); node != touch_.path.rend(); ++node) {
                    auto* held = dynamic_cast<GestureNode*>(node->get());
                    if (!held || !held->longPress || !enabledAt(held))
                        continue;
                    // `longPressFired` keeps pointerUp from also firing a tap on release.
                    touch_.longPressFired = true;
                    if (touch_.pressed)
                        touch_.pressed->pressed = false;
                    auto action = held->longPress;
                    action();
                    break;
                }
            });
        break;
    }
}

// A press beside the editing field (on a title, a header, a row's empty space, the list) ends
// editing, as a click outside a desktop field does, and the keyboard goes back to the window.
// A hosted control moves the focus itself; a button acts with the keyboard where it is (an action
// that should end editing says so, and a toggle beside a field leaves it editing).
void HostImpl::endEditingOutside(const std::vector<std::shared_ptr<Node>>& path) {
    // With nothing editing, there is nothing to end.
    if (!focused_)
        return;
    // Any hosted control or button anywhere on the path, not only the innermost node, keeps the
    // field editing.
    for (const auto& node : path)
        if (dynamic_cast<HostedNode*>(node.get()) || dynamic_cast<ButtonNode*>(node.get()))
            return;
    endEditing();
}

// A press on a scroll view's indicator strip takes the indicator (the innermost view's): the
// content follows the knob, not the finger, and nothing inside sees the touch.
bool HostImpl::grabIndicator(QPointF point) {
    // The path is searched from the leaf outward, so the innermost scroll view whose strip
    // contains the point wins.
    for (auto it = touch_.path.rbegin(); it != touch_.path.rend(); ++it) {
        auto* scroll = dynamic_cast<ScrollViewNode*>(it->get());
        if (!scroll || !scroll->indicatorStripContains(point))
            continue;
        // A positive ratio makes followScroll move the content with the knob. The cancelled tap
        // makes the release fire nothing.
        touch_.indicatorRatio = scroll->grabIndicator(point);
        touch_.scroll = scroll;
        touch_.scrollStart = scroll->state().offset;
        touch_.cancelledTap = true;
        setNeedsLayout();
        return true;
    }
    return false;
}

// With the indicator held, content moves with the finger, scaled by the ratio; otherwise it moves
// against the finger. For example, from a start of 200 with the finger moved up 30, a content drag
// gives 230, and an indicator with ratio 4 gives 200 − 120 = 80.
void HostImpl::followScroll(QPointF delta) {
    if (touch_.indicatorRatio > 0)
        touch_.scroll->setOffset(touch_.scrollStart + delta.y() * touch_.indicatorRatio);
    else
        touch_.scroll->setOffset(touch_.scrollStart - delta.y());
    setNeedsLayout();
}

// A rebuild during a touch replaces the nodes it holds (and may drop the views their actions
// belong to): find the same nodes again in the current tree by identity.
void HostImpl::refreshTouch() {
    // This only acts when a rebuild has happened since the touch last recorded the generation.
    if (!touch_.active || touch_.generation == generation_)
        return;
    touch_.generation = generation_;
    // Identities are read before the lists are cleared, while the held pointers still point into
    // the old tree.
    auto identityOf = [](Node* node) {
        return node ? std::optional(node->identity()) : std::nullopt;
    };
    auto drag = identityOf(touch_.drag);
    auto scroll = identityOf(touch_.scroll);
    auto pressed = identityOf(touch_.pressed);
    auto leaf = touch_.path.empty() ? std::nullopt : identityOf(touch_.path.back().get());
    std::vector<std::uint64_t> alongside;
    for (GestureNode* gesture : touch_.alongside)
        alongside.push_back(gesture->identity());
    touch_.alongside.clear();
    touch_.path.clear();
    touch_.drag = nullptr;
    touch_.scroll = nullptr;
    touch_.pressed = nullptr;
    // The path is rebuilt by hitting the touch's start point, not its last point, so it matches
    // the path from the press.
    Layer& top = *layers.back();
    if (top.tree)
        hitPath(*top.tree, touch_.start, touch_.path);
    enableAlongPath();
    for (auto& node : touch_.path) {
        if (std::find(alongside.begin(), alongside.end(), node->identity()) != alongside.end())
            touch_.alongside.push_back(dynamic_cast<GestureNode*>(node.get()));
        if (drag && node->identity() == *drag)
            touch_.drag = dynamic_cast<GestureNode*>(node.get());
        if (scroll && node->identity() == *scroll)
            touch_.scroll = dynamic_cast<ScrollViewNode*>(node.get());
        if (pressed && node->identity() == *pressed)
            touch_.pressed = dynamic_cast<ButtonNode*>(node.get());
    }
    // The pressed look is restored on the button node of the new tree.
    if (touch_.pressed)
        touch_.pressed->pressed = true;
    // The tap is cancelled if any held node was not found again, or if the innermost node under
    // the start point changed identity.
    bool leafKept = leaf && !touch_.path.empty() && touch_.path.back()->identity() == *leaf;
    if ((drag && !touch_.drag) || (scroll && !touch_.scroll) || (pressed && !touch_.pressed) ||
        !leafKept)
        touch_.cancelledTap = true;
}

namespace {
// Which gestures along the path the masks leave on: a gesture's mask turns off itself (no
// `gesture`) or everything inside it, buttons and hosted widgets included (no `subviews`).
std::vector<char> masksAlong(const std::vector<std::shared_ptr<Node>>& path) {
    // The path is walked from the root down. Once a gesture lacks `subviews`, every deeper entry
    // is off. A gesture entry is on only if its own mask includes `gesture`. For example, for
    // [root, G with {gesture}, button] the result is [1,1,0].
    std::vector<char> enabled(path.size(), 0);
    bool inside = true;
    for (std::size_t i = 0; i < path.size(); ++i) {
        auto* gesture = dynamic_cast<GestureNode*>(path[i].get());
        enabled[i] = inside && (!gesture || includes(gesture->mask, GestureMask::gesture));
        if (gesture && !includes(gesture->mask, GestureMask::subviews))
            inside = false;
    }
    return enabled;
}

// Returns the first path index whose hosted node holds this control, or nothing when the control
// is not under the point.
std::optional<std::size_t> hostedIndex(const std::vector<std::shared_ptr<Node>>& path,
                                       const HostedWidget& control) {
    for (std::size_t i = 0; i < path.size(); ++i)
        if (auto* hosted = dynamic_cast<HostedNode*>(path[i].get());
            hosted && hosted->control() == &control)
            return i;
    return std::nullopt;
}
}  // namespace

void HostImpl::enableAlongPath() {
    touch_.enabled = masksAlong(touch_.path);
}

// Returns true when the host, not the widget, should take the press. That is the case when the
// widget is masked off, or when the widget does not take every gesture and an enabled outer
// gesture has a drag, tap or long press. It returns false when the top layer has no tree or the
// widget is not hit.
bool HostImpl::routesHostedPress(HostedWidget& control, QPointF point, HostedGestures gestures) {
    Layer& top = *layers.back();
    if (!top.tree)
        return false;
    std::vector<std::shared_ptr<Node>> path;
    hitPath(*top.tree, point, path);
    auto index = hostedIndex(path, control);
    if (!index)
        return false;
    auto enabled = masksAlong(path);
    if (!enabled[*index])
        return true;
    if (gestures == HostedGestures::widget)
        return false;
    for (std::size_t i = 0; i < *index; ++i) {
        auto* gesture = dynamic_cast<GestureNode*>(path[i].get());
        if (gesture && enabled[i] && gesture->env().enabled &&
            (gesture->drag || gesture->tap || gesture->longPress))
            return true;
    }
    return false;
}

// This reads the current touch's path, so it is false outside a touch and for any control the
// touch did not hit.
bool HostImpl::hostedEnabled(const HostedWidget& control) const {
    auto index = hostedIndex(touch_.path, control);
    return index && *index < touch_.enabled.size() && touch_.enabled[*index];
}

// The pending long press is cancelled so its callback cannot act on a reset touch.
void HostImpl::abandonTouch() {
    if (touch_.longPressTicket)
        foundation::MainQueue::cancel(touch_.longPressTicket);
    touch_ = {};
}

// Both the path's mask and the node's environment must allow the node; a node not on the current
// path is never enabled.
bool HostImpl::enabledAt(const Node* node) const {
    for (std::size_t i = 0; i < touch_.path.size(); ++i)
        if (touch_.path[i].get() == node)
            return i < touch_.enabled.size() && touch_.enabled[i] && node->env().enabled;
    return false;
}

// Whether this drag takes the touch now. A direction-bound drag judges the direction once and
// keeps its answer for the rest of the touch.
bool HostImpl::startsDrag(GestureNode& gesture, QPointF delta, double distance) {
    // A zero distance never starts a drag, even with a zero minimum. A horizontal-only drag waits
    // for the larger of its minimum and `directionDistance` before it judges direction. If
    // vertical movement dominates, for example delta (3,-8), its identity is declined for the rest
    // of the touch, and that survives refreshTouch.
    const DragGesture& drag = *gesture.drag;
    if (!gesture.env().enabled || distance <= 0 || distance < drag.minimumDistance)
        return false;
    if (!drag.horizontalOnly)
        return true;
    auto& declined = touch_.declined;
    if (std::find(declined.begin(), declined.end(), gesture.identity()) != declined.end())
        return false;
    if (distance < std::max(drag.minimumDistance, directionDistance))
        return false;
    if (std::abs(delta.y()) > std::abs(delta.x())) {
        declined.push_back(gesture.identity());
        return false;
    }
    return true;
}

// High-priority drags first, outermost first; then the innermost drag or scroll view.
GestureNode* HostImpl::recognizeDrag(QPointF delta, double distance) {
    // First pass: high-priority drags, root outward, so the outermost one that starts wins.
    for (std::size_t i = 0; i < touch_.path.size(); ++i) {
        auto* gesture = dynamic_cast<GestureNode*>(touch_.path[i].get());
        if (gesture && gesture->drag && gesture->highPriority && touch_.enabled[i] &&
            startsDrag(*gesture, delta, distance))
            return gesture;
    }
    // Second pass, leaf outward: ordinary drags and scroll views. Simultaneous drags are left to
    // moveAlongside, and high-priority ones were handled above.
    for (std::size_t i = touch_.path.size(); i-- > 0;) {
        Node* node = touch_.path[i].get();
        if (auto* gesture = dynamic_cast<GestureNode*>(node);
            gesture && gesture->drag && !gesture->simultaneous && !gesture->highPriority) {
            if (touch_.enabled[i] && startsDrag(*gesture, delta, distance))
                return gesture;
            // A drag that does not start yet lets outer drags and scroll views still try.
            continue;
        }
        if (auto* scroll = dynamic_cast<ScrollViewNode*>(node)) {
            // A scroll view takes only a mostly vertical movement of at least `tapSlop`; the
            // innermost one that qualifies wins.
            if (distance < tapSlop || std::abs(delta.y()) < std::abs(delta.x()))
                continue;
            touch_.scroll = scroll;
            // It returns null with `touch_.scroll` set, so the caller must check both. The start
            // is the shown offset, while an indicator grab starts from the state's offset.
            touch_.scrollStart = scroll->state().shown;
            return nullptr;
        }
    }
    return nullptr;
}

// Simultaneous drags run beside whatever took the touch.
void HostImpl::moveAlongside(QPointF point, double distance, bool ending) {
    // Each simultaneous drag joins at most once, when it starts. On ending, none can join and each
    // one that joined gets onEnded instead of onChanged.
    QPointF delta = point - touch_.start;
    for (std::size_t i = 0; i < touch_.path.size() && !ending; ++i) {
        auto* gesture = dynamic_cast<GestureNode*>(touch_.path[i].get());
        if (!gesture || !gesture->drag || !gesture->simultaneous || !touch_.enabled[i])
            continue;
        auto& along = touch_.alongside;
        if (std::find(along.begin(), along.end(), gesture) == along.end() &&
            startsDrag(*gesture, delta, distance))
            along.push_back(gesture);
    }
    for (GestureNode* gesture : touch_.alongside) {
        const auto& action = ending ? gesture->drag->onEnded : gesture->drag->onChanged;
        if (action)
            action(dragValue(*gesture, touch_.start, point));
    }
}

// Held nodes are refreshed first so the pointers below belong to the current tree. Once a drag or
// scroll owns the touch, each move goes only to it.
void HostImpl::pointerMove(QPointF point) {
    if (!touch_.active || touch_.onBackdrop)
        return;
    refreshTouch();
    touch_.last = point;
    QPointF delta = point - touch_.start;
    double distance = std::hypot(delta.x(), delta.y());
    moveAlongside(point, distance, false);
    if (touch_.drag) {
        if (touch_.drag->drag->onChanged)
            touch_.drag->drag->onChanged(dragValue(*touch_.drag, touch_.start, point));
        return;
    }
    if (touch_.scroll) {
        followScroll(delta);
        return;
    }
    touch_.drag = recognizeDrag(delta, distance);
    // A downward drag that nothing inside takes pulls the sheet on top.
    if (!touch_.drag && !touch_.scroll && layers.back()->kind == Layer::Kind::sheet &&
        delta.y() >= tapSlop && std::abs(delta.y()) > std::abs(delta.x()))
        touch_.sheetDrag = true;
    // Moving past the slop, or being taken, cancels the tap and lets go of the pressed button.
    if (touch_.drag || touch_.scroll || distance >= tapSlop) {
        touch_.cancelledTap = true;
        if (touch_.pressed) {
            touch_.pressed->pressed = false;
            touch_.pressed = nullptr;
            repaint();
        }
    }
    // The move that recognizes a drag or scroll also delivers its first change.
    if (touch_.drag) {
        if (touch_.drag->drag->onChanged)
            touch_.drag->drag->onChanged(dragValue(*touch_.drag, touch_.start, point));
    } else if (touch_.scroll) {
        followScroll(delta);
    }
}

void HostImpl::pointerUp(QPointF point) {
    if (!touch_.active)
        return;
    // A click on the dimmed window beside a sheet dismisses it, as a desktop dialog's backdrop.
    if (touch_.onBackdrop) {
        // The touch is abandoned before the binding is set. The sheet is dismissed only if the
        // finger moved less than `tapSlop`.
        QPointF moved = point - touch_.start;
        abandonTouch();
        Layer& top = *layers.back();
        if (std::hypot(moved.x(), moved.y()) < tapSlop && top.kind == Layer::Kind::sheet &&
            top.binding)
            top.binding.set(false);
        return;
    }
    // The final position is delivered as a move. The touch is then moved out and reset before any
    // action runs, so actions see no active touch.
    refreshTouch();
    pointerMove(point);
    moveAlongside(point, 0, true);
    Touch touch = std::move(touch_);
    touch_ = {};
    if (touch.longPressTicket)
        foundation::MainQueue::cancel(touch.longPressTicket);
    if (touch.pressed) {
        touch.pressed->pressed = false;
        repaint();
    }
    if (touch.drag) {
        if (touch.drag->drag->onEnded)
            touch.drag->drag->onEnded(dragValue(*touch.drag, touch.start, point));
        return;
    }
    // A sheet pull dismisses once the finger ends at least 100 points below where it started; a
    // shorter pull does nothing.
    const double sheetDismissDistance = 100;
    if (touch.sheetDrag && point.y() - touch.start.y() >= sheetDismissDistance) {
        Layer& top = *layers.back();
        if (top.kind == Layer::Kind::sheet && top.binding)
            top.binding.set(false);
        return;
    }
    // No tap fires after a scroll, a cancelled tap or a long press.
    if (touch.scroll || touch.cancelledTap || touch.longPressFired)
        return;

    // A tap continues the count when it lands within `multiTapInterval` of the previous tap and
    // within twice `tapSlop` of its point. A negative last time means no earlier tap.
    double now = foundation::Clock::monotonic();
    QPointF step = point - lastTapPoint_;
    bool continues = lastTapTime_ >= 0 && now - lastTapTime_ <= multiTapInterval &&
                     std::hypot(step.x(), step.y()) < tapSlop * 2;
    tapCount_ = continues ? tapCount_ + 1 : 1;
    lastTapTime_ = now;
    lastTapPoint_ = point;

    // A gesture with count 1 fires on every tap; a gesture with count n fires when the running
    // count is a multiple of n. For example, a double-tap gesture fires on the second and fourth
    // taps, not the third.
    auto fires = [&](std::size_t i) {
        auto* g = dynamic_cast<GestureNode*>(touch.path[i].get());
        return g && g->tap && touch.enabled[i] && g->env().enabled &&
               (g->tapCount == 1 || tapCount_ % g->tapCount == 0);
    };
    auto gestureAt = [&](std::size_t i) { return static_cast<GestureNode*>(touch.path[i].get()); };
    // Simultaneous taps fire beside the one tap that wins.
    std::vector<std::function<void()>> taps;
    for (std::size_t i = 0; i < touch.path.size(); ++i)
        if (fires(i) && gestureAt(i)->simultaneous)
            taps.push_back(gestureAt(i)->tap);
    std::function<void()> winner;
    // The outermost firing high-priority tap wins.
    for (std::size_t i = 0; i < touch.path.size() && !winner; ++i)
        if (fires(i) && gestureAt(i)->highPriority)
            winner = gestureAt(i)->tap;
    // Otherwise the innermost candidate wins. A disabled hosted node or button is skipped so outer
    // ones may still win, while an enabled one ends the search. A plain tap gesture ends it
    // through `winner`.
    for (std::size_t i = touch.path.size(); i-- > 0 && !winner;) {
        if (auto* hosted = dynamic_cast<HostedNode*>(touch.path[i].get())) {
            if (!touch.enabled[i])
                continue;
            if (HostedWidget* control = hosted->control())
                winner = [control, point] { control->clickAt(point); };
            break;
        }
        if (auto* button = dynamic_cast<ButtonNode*>(touch.path[i].get())) {
            if (!touch.enabled[i])
                continue;
            winner = [button] { button->trigger(); };
            break;
        }
        if (fires(i) && !gestureAt(i)->simultaneous && !gestureAt(i)->highPriority)
            winner = gestureAt(i)->tap;
    }
    if (winner)
        winner();
    for (auto& tap : taps)
        tap();
}

// The wheel scrolls the innermost scroll view on the hit path. If the path is not empty but holds
// no scroll view, nothing scrolls.
void HostImpl::wheel(QPointF point, double deltaY) {
    Layer& top = *layers.back();
    if (!top.tree)
        return;
    std::vector<std::shared_ptr<Node>> path;
    hitPath(*top.tree, point, path);
    if (path.empty()) {
        // Empty space inside a scroll view still scrolls it.
        std::function<ScrollViewNode*(Node&)> find = [&](Node& node) -> ScrollViewNode* {
            for (const auto& child : node.children())
                if (auto* found = find(*child))
                    return found;
            auto* scroll = dynamic_cast<ScrollViewNode*>(&node);
            return scroll && scroll->frame().contains(point) ? scroll : nullptr;
        };
        if (auto* scroll = find(*top.tree)) {
            scroll->scrollBy(deltaY);
            setNeedsLayout();
        }
        return;
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (auto* scroll = dynamic_cast<ScrollViewNode*>(it->get())) {
            scroll->scrollBy(deltaY);
            setNeedsLayout();
            return;
        }
    }
}

}  // namespace ui
