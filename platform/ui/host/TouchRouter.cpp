// Touch routing: hit paths, taps and their counts, long presses, drags handed to the innermost
// taker, scrolling by drag and wheel.

#include "platform/ui/host/TouchRouter.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/foundation/Clock.hpp"
#include "platform/ui/core/Node.hpp"
#include "platform/ui/host/HostImpl.hpp"

namespace ui {

namespace {
// The function builds the root-to-leaf chain of nodes under the point. A node that refuses the
// touch prunes its whole subtree. Children are tried front-most first, and the first child that
// hits ends the search. A node with no hitting child still counts if its own content is hit.
// Otherwise it is popped, so on a miss the path is left as it was.
bool hitPath(Node& node, QPointF point, std::vector<std::shared_ptr<Node>>& path) {
    if (!node.admitsTouch(point))
        return false;
    path.push_back(node.shared_from_this());
    const auto children = node.drawOrder();  // the one drawn in front takes the touch
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (hitPath(**it, point, path))
            return true;
    if (node.hitsContent(point))
        return true;
    path.pop_back();
    return false;
}

// Start and current locations are taken relative to the node's frame origin, while the translation
// is not. With the frame at (10,20), start (15,25) and now (45,35), this gives (5,5), (35,15) and
// a translation of (30,10).
DragValue dragValue(const Node& node, QPointF start, QPointF now) {
    QPointF origin = node.frame().topLeft();
    return {start - origin, now - origin, QSizeF(now.x() - start.x(), now.y() - start.y())};
}

void reportDrag(const Node& node, QPointF start, QPointF now, bool ending) {
    // Callers only pass nodes that carry a drag gesture.
    const DragGesture& drag = *node.gestures()->drag;
    const auto& action = ending ? drag.onEnded : drag.onChanged;
    if (action)
        action(dragValue(node, start, now));
}

// Which gestures along the path the masks leave on: a gesture's mask turns off itself (no
// `gesture`) or everything inside it, buttons and hosted widgets included (no `subviews`).
std::vector<char> masksAlong(const std::vector<std::shared_ptr<Node>>& path) {
    // The flags run parallel to the path. Once a mask switches off its inside, every deeper node
    // stays off. For example, if A's mask lacks subviews, A can still be on, but B and C below it
    // are off.
    std::vector<char> enabled(path.size(), 0);
    bool inside = true;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const AttachedGestures* gestures = path[i]->gestures();
        enabled[i] = inside && (!gestures || includes(gestures->mask, GestureMask::gesture));
        if (gestures && !includes(gestures->mask, GestureMask::subviews))
            inside = false;
    }
    return enabled;
}

std::optional<std::size_t> hostedIndex(const std::vector<std::shared_ptr<Node>>& path,
                                       const HostedWidget& control) {
    // This returns the first node whose tap target wraps this hosted widget.
    for (std::size_t i = 0; i < path.size(); ++i)
        if (TapTarget* target = path[i]->tapTarget(); target && target->hostedWidget() == &control)
            return i;
    return std::nullopt;
}

// The innermost scroll view whose frame holds the point, for empty space the path misses.
Node* scrollViewAround(Node& node, QPointF point) {
    // Children are searched before their parent, so the innermost scroll view wins. Touch
    // admission is not consulted here.
    for (const auto& child : node.children())
        if (Node* found = scrollViewAround(*child, point))
            return found;
    return node.scrollable() && node.frame().contains(point) ? &node : nullptr;
}
}  // namespace

// Any earlier touch is dropped first. The generation is recorded so that refresh can notice a
// rebuild. A press on a sheet's backdrop records nothing else and is settled at release. Editing
// ends before an indicator grab is tried, and press feedback and the long-press timer start only
// when no indicator is taken.
void TouchRouter::down(QPointF point) {
    abandon();
    touch_.active = true;
    touch_.generation = host_.generation();
    touch_.start = touch_.last = point;
    Layer& top = *host_.layers.back();
    touch_.onBackdrop = top.kind == Layer::Kind::sheet && !top.rect.contains(point);
    if (!top.tree || touch_.onBackdrop)
        return;
    hitPath(*top.tree, point, touch_.path);
    enableAlongPath();
    endEditingOutside(touch_.path);
    if (grabIndicator(point))
        return;
    pressTapTarget();
    scheduleLongPress();
}

// The innermost control that shows a press shows it while the finger stays.
void TouchRouter::pressTapTarget() {
    // Only the innermost target that shows a press is considered. If that target is disabled, no
    // outer target is pressed instead.
    for (auto it = touch_.path.rbegin(); it != touch_.path.rend(); ++it) {
        TapTarget* target = (*it)->tapTarget();
        if (!target || !target->showsPress())
            continue;
        if (enabledAt(it->get())) {
            target->setPressed(true);
            touch_.pressed = it->get();
            host_.repaint();
        }
        return;
    }
}

// Only the innermost enabled long press is scheduled. The ticket is kept so that abandon and up
// can cancel it.
void TouchRouter::scheduleLongPress() {
    for (auto it = touch_.path.rbegin(); it != touch_.path.rend(); ++it) {
        const AttachedGestures* gestures = (*it)->gestures();
        if (!gestures || !gestures->longPress || !enabledAt(it->get()))
            continue;
        touch_.longPressTicket =
            foundation::MainQueue::schedule(gestures->longPressDuration, [this] {
                touch_.longPressTicket = 0;
                fireLongPress();
            });
        return;
    }
}

void TouchRouter::fireLongPress() {
    // A rebuild may have replaced the nodes since the press, so the path is refreshed and searched
    // again rather than reusing the node found at scheduling. Setting longPressFired keeps the
    // release from also tapping.
    refresh();
    if (!touch_.active || touch_.cancelledTap || touch_.drag || touch_.scroll)
        return;
    for (auto node = touch_.path.rbegin(); node != touch_.path.rend(); ++node) {
        const AttachedGestures* held = (*node)->gestures();
        if (!held || !held->longPress || !enabledAt(node->get()))
            continue;
        touch_.longPressFired = true;
        if (touch_.pressed)
            touch_.pressed->tapTarget()->setPressed(false);
        auto action = held->longPress;
        action();
        return;
    }
}

// A press beside the editing field (on a title, a header, a row's empty space, the list) ends
// editing, as a click outside a desktop field does, and the keyboard goes back to the window.
// A hosted control moves the focus itself; a button acts with the keyboard where it is (an action
// that should end editing says so, and a toggle beside a field leaves it editing).
void TouchRouter::endEditingOutside(const std::vector<std::shared_ptr<Node>>& path) {
    // If any node on the path is a tap target, editing is left alone.
    if (!host_.focused())
        return;
    for (const auto& node : path)
        if (node->tapTarget())
            return;
    host_.endEditing();
}

// A press on a scroll view's indicator strip takes the indicator (the innermost view's): the
// content follows the knob, not the finger, and nothing inside sees the touch.
bool TouchRouter::grabIndicator(QPointF point) {
    // The innermost scroll view whose indicator strip holds the point takes the touch. The ratio
    // from grabIndicator is kept for followScroll, and cancelledTap stops the release from
    // tapping.
    for (auto it = touch_.path.rbegin(); it != touch_.path.rend(); ++it) {
        Scrollable* scroll = (*it)->scrollable();
        if (!scroll || !scroll->indicatorStripContains(point))
            continue;
        touch_.indicatorRatio = scroll->grabIndicator(point);
        touch_.scroll = it->get();
        touch_.scrollStart = scroll->offset();
        touch_.cancelledTap = true;
        host_.setNeedsLayout();
        return true;
    }
    return false;
}

void TouchRouter::followScroll(QPointF delta) {
    // With an indicator, finger motion is scaled by the ratio in the same direction. Otherwise the
    // content follows the finger. For example, with a start of 100 and a ratio of 3, moving down
    // 10 gives 130. Without an indicator, moving up 10 gives 110.
    Scrollable& scroll = *touch_.scroll->scrollable();
    if (touch_.indicatorRatio > 0)
        scroll.setOffset(touch_.scrollStart + delta.y() * touch_.indicatorRatio);
    else
        scroll.setOffset(touch_.scrollStart - delta.y());
    host_.setNeedsLayout();
}

// A rebuild during a touch replaces the nodes it holds (and may drop the views their actions
// belong to): find the same nodes again in the current tree by identity.
void TouchRouter::refresh() {
    // Saved nodes are rebound only to nodes that still have the matching capability. Losing a
    // drag, scroll or pressed node, or a change of the leaf, cancels the tap. A touch that had an
    // empty path has no leaf, so it is cancelled as well.
    if (!touch_.active || touch_.generation == host_.generation())
        return;
    touch_.generation = host_.generation();
    auto identityOf = [](Node* node) {
        return node ? std::optional(node->identity()) : std::nullopt;
    };
    auto drag = identityOf(touch_.drag);
    auto scroll = identityOf(touch_.scroll);
    auto pressed = identityOf(touch_.pressed);
    auto leaf = touch_.path.empty() ? std::nullopt : identityOf(touch_.path.back().get());
    std::vector<std::uint64_t> alongside;
    for (Node* node : touch_.alongside)
        alongside.push_back(node->identity());
    touch_.alongside.clear();
    touch_.path.clear();
    touch_.drag = nullptr;
    touch_.scroll = nullptr;
    touch_.pressed = nullptr;
    Layer& top = *host_.layers.back();
    if (top.tree)
        hitPath(*top.tree, touch_.start, touch_.path);
    enableAlongPath();
    for (auto& node : touch_.path) {
        auto is = [&](const std::optional<std::uint64_t>& held) {
            return held && node->identity() == *held;
        };
        bool wasAlongside =
            std::find(alongside.begin(), alongside.end(), node->identity()) != alongside.end();
        if (wasAlongside && node->gestures())
            touch_.alongside.push_back(node.get());
        if (is(drag) && node->gestures())
            touch_.drag = node.get();
        if (is(scroll) && node->scrollable())
            touch_.scroll = node.get();
        if (is(pressed) && node->tapTarget())
            touch_.pressed = node.get();
    }
    // The rebuilt tap target is pressed again, since it is a new node.
    if (touch_.pressed)
        touch_.pressed->tapTarget()->setPressed(true);
    bool leafKept = leaf && !touch_.path.empty() && touch_.path.back()->identity() == *leaf;
    if ((drag && !touch_.drag) || (scroll && !touch_.scroll) || (pressed && !touch_.pressed) ||
        !leafKept)
        touch_.cancelledTap = true;
}

void TouchRouter::enableAlongPath() {
    touch_.enabled = masksAlong(touch_.path);
}

// The result is true when the press is masked off at the hosted widget. It is false in
// widget-gesture mode. Otherwise it is true only if some enabled outer node has a drag, tap or
// long press. A hosted widget that is not on the path gives false.
bool TouchRouter::routesHostedPress(HostedWidget& control, QPointF point, HostedGestures gestures) {
    Layer& top = *host_.layers.back();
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
        const AttachedGestures* around = path[i]->gestures();
        if (around && enabled[i] && path[i]->env().enabled &&
            (around->drag || around->tap || around->longPress))
            return true;
    }
    return false;
}

// The answer is judged against the current touch's path and masks.
bool TouchRouter::hostedEnabled(const HostedWidget& control) const {
    auto index = hostedIndex(touch_.path, control);
    return index && *index < touch_.enabled.size() && touch_.enabled[*index];
}

// The pending long press is cancelled before the reset, because the reset loses its ticket.
void TouchRouter::abandon() {
    if (touch_.longPressTicket)
        foundation::MainQueue::cancel(touch_.longPressTicket);
    touch_ = {};
}

// A node that is not on the path counts as disabled.
bool TouchRouter::enabledAt(const Node* node) const {
    for (std::size_t i = 0; i < touch_.path.size(); ++i)
        if (touch_.path[i].get() == node)
            return i < touch_.enabled.size() && touch_.enabled[i] && node->env().enabled;
    return false;
}

// Whether this drag takes the touch now. A direction-bound drag judges the direction once and
// keeps its answer for the rest of the touch.
bool TouchRouter::startsDrag(const Node& node, QPointF delta, double distance) {
    // A zero distance never starts a drag, even when the minimum distance is 0. A horizontal-only
    // drag waits for directionDistance before judging. It then declines for the rest of the touch
    // when vertical motion is strictly larger, so (6,8) declines and (8,8) starts.
    const DragGesture& drag = *node.gestures()->drag;
    if (!node.env().enabled || distance <= 0 || distance < drag.minimumDistance)
        return false;
    if (!drag.horizontalOnly)
        return true;
    auto& declined = touch_.declined;
    if (std::find(declined.begin(), declined.end(), node.identity()) != declined.end())
        return false;
    if (distance < std::max(drag.minimumDistance, directionDistance))
        return false;
    if (std::abs(delta.y()) > std::abs(delta.x())) {
        declined.push_back(node.identity());
        return false;
    }
    return true;
}

// High-priority drags first, outermost first; then the innermost drag or scroll view.
Node* TouchRouter::recognizeDrag(QPointF delta, double distance) {
    // This loop goes outward to inward, so the outermost high-priority drag wins.
    for (std::size_t i = 0; i < touch_.path.size(); ++i) {
        Node& node = *touch_.path[i];
        const AttachedGestures* gestures = node.gestures();
        if (gestures && gestures->drag && gestures->highPriority && touch_.enabled[i] &&
            startsDrag(node, delta, distance))
            return &node;
    }
    // This loop goes inward to outward. A node with an exclusive drag that does not start yet is
    // skipped, and its own scroll view is not checked. A scroll view takes the touch past tapSlop
    // when vertical motion is at least the horizontal motion. It returns nullptr with
    // touch_.scroll set and records the offset shown at that moment.
    for (std::size_t i = touch_.path.size(); i-- > 0;) {
        Node& node = *touch_.path[i];
        if (const AttachedGestures* gestures = node.gestures();
            gestures && gestures->drag && !gestures->simultaneous && !gestures->highPriority) {
            if (touch_.enabled[i] && startsDrag(node, delta, distance))
                return &node;
            continue;
        }
        if (Scrollable* scroll = node.scrollable()) {
            if (distance < tapSlop || std::abs(delta.y()) < std::abs(delta.x()))
                continue;
            touch_.scroll = &node;
            touch_.scrollStart = scroll->shownOffset();
            return nullptr;
        }
    }
    return nullptr;
}

// Simultaneous drags run beside whatever took the touch.
void TouchRouter::moveAlongside(QPointF point, double distance, bool ending) {
    // Simultaneous drags join as they start, and each joined drag is reported on every move. While
    // ending, none can join, and all of them get onEnded.
    QPointF delta = point - touch_.start;
    for (std::size_t i = 0; i < touch_.path.size() && !ending; ++i) {
        Node* node = touch_.path[i].get();
        const AttachedGestures* gestures = node->gestures();
        if (!gestures || !gestures->drag || !gestures->simultaneous || !touch_.enabled[i])
            continue;
        auto& along = touch_.alongside;
        if (std::find(along.begin(), along.end(), node) == along.end() &&
            startsDrag(*node, delta, distance))
            along.push_back(node);
    }
    for (Node* node : touch_.alongside)
        reportDrag(*node, touch_.start, point, ending);
}

void TouchRouter::releasePress() {
    if (!touch_.pressed)
        return;
    touch_.pressed->tapTarget()->setPressed(false);
    touch_.pressed = nullptr;
    host_.repaint();
}

void TouchRouter::move(QPointF point) {
    // A touch that began on the backdrop is ignored until release.
    if (!touch_.active || touch_.onBackdrop)
        return;
    refresh();
    touch_.last = point;
    QPointF delta = point - touch_.start;
    double distance = std::hypot(delta.x(), delta.y());
    moveAlongside(point, distance, false);
    if (touch_.drag) {
        reportDrag(*touch_.drag, touch_.start, point, false);
        return;
    }
    if (touch_.scroll) {
        followScroll(delta);
        return;
    }
    // Recognition runs on every move until a drag or scroll takes the touch.
    touch_.drag = recognizeDrag(delta, distance);
    // A downward drag that nothing inside takes pulls the sheet on top.
    if (!touch_.drag && !touch_.scroll && host_.layers.back()->kind == Layer::Kind::sheet &&
        delta.y() >= tapSlop && std::abs(delta.y()) > std::abs(delta.x()))
        touch_.sheetDrag = true;
    // Once anything takes the touch or it moves past tapSlop, the tap is off and the press look is
    // released.
    if (touch_.drag || touch_.scroll || distance >= tapSlop) {
        touch_.cancelledTap = true;
        releasePress();
    }
    // The move that recognizes a drag or scroll is also applied, so its first step is not lost.
    if (touch_.drag)
        reportDrag(*touch_.drag, touch_.start, point, false);
    else if (touch_.scroll)
        followScroll(delta);
}

// A click on the dimmed window beside a sheet dismisses it, as a desktop dialog's backdrop.
bool TouchRouter::dismissSheetByBackdrop(QPointF point) {
    if (!touch_.onBackdrop)
        return false;
    // The sheet closes only on a near-still click. The function still returns true for any
    // backdrop touch, so up does nothing more.
    QPointF moved = point - touch_.start;
    abandon();
    Layer& top = *host_.layers.back();
    if (std::hypot(moved.x(), moved.y()) < tapSlop && top.kind == Layer::Kind::sheet && top.binding)
        top.binding.set(false);
    return true;
}

void TouchRouter::up(QPointF point) {
    if (!touch_.active || dismissSheetByBackdrop(point))
        return;
    // The final point goes through move, so recognition and scrolling see it, and then
    // simultaneous drags end. The state is cleared before any action runs, so actions see no touch
    // in progress.
    refresh();
    move(point);
    moveAlongside(point, 0, true);
    Touch touch = std::move(touch_);
    touch_ = {};
    if (touch.longPressTicket)
        foundation::MainQueue::cancel(touch.longPressTicket);
    if (touch.pressed) {
        touch.pressed->tapTarget()->setPressed(false);
        host_.repaint();
    }
    if (touch.drag) {
        reportDrag(*touch.drag, touch.start, point, true);
        return;
    }
    // A pulled sheet closes once the release is at least 100 points below the start. A shorter
    // pull does nothing.
    const double sheetDismissDistance = 100;
    if (touch.sheetDrag && point.y() - touch.start.y() >= sheetDismissDistance) {
        Layer& top = *host_.layers.back();
        if (top.kind == Layer::Kind::sheet && top.binding)
            top.binding.set(false);
        return;
    }
    if (touch.scroll || touch.cancelledTap || touch.longPressFired)
        return;
    tap(touch, point);
}

int TouchRouter::countTap(QPointF point) {
    double now = foundation::Clock::monotonic();
    QPointF step = point - lastTapPoint_;
    // A negative lastTapTime_ means no earlier tap. A tap continues the count when it comes within
    // multiTapInterval and within twice tapSlop of the last one, so a third quick tap in place
    // counts 3.
    bool continues = lastTapTime_ >= 0 && now - lastTapTime_ <= multiTapInterval &&
                     std::hypot(step.x(), step.y()) < tapSlop * 2;
    tapCount_ = continues ? tapCount_ + 1 : 1;
    lastTapTime_ = now;
    lastTapPoint_ = point;
    return tapCount_;
}

// High-priority taps first, outermost first; then the innermost control or tap. Simultaneous
// taps fire beside the one that wins.
void TouchRouter::tap(const Touch& touch, QPointF point) {
    int count = countTap(point);
    // A tapCount of 1 fires on every tap, and tapCount n fires on multiples of n. On a third tap a
    // double-tap gesture stays silent while a triple-tap gesture fires.
    auto firing = [&](std::size_t i) -> const AttachedGestures* {
        const AttachedGestures* g = touch.path[i]->gestures();
        bool fires = g && g->tap && touch.enabled[i] && touch.path[i]->env().enabled &&
                     (g->tapCount == 1 || count % g->tapCount == 0);
        return fires ? g : nullptr;
    };
    std::vector<std::function<void()>> taps;
    for (std::size_t i = 0; i < touch.path.size(); ++i)
        if (auto* g = firing(i); g && g->simultaneous)
            taps.push_back(g->tap);
    std::function<void()> winner;
    for (std::size_t i = 0; i < touch.path.size() && !winner; ++i)
        if (auto* g = firing(i); g && g->highPriority)
            winner = g->tap;
    // This loop goes inward to outward. The first enabled tap target ends the search with its
    // tapAction, and a disabled tap target is skipped.
    for (std::size_t i = touch.path.size(); i-- > 0 && !winner;) {
        if (TapTarget* target = touch.path[i]->tapTarget()) {
            if (!touch.enabled[i])
                continue;
            winner = target->tapAction(point);
            break;
        }
        if (auto* g = firing(i); g && !g->simultaneous && !g->highPriority)
            winner = g->tap;
    }
    // The winner runs before the simultaneous taps.
    if (winner)
        winner();
    for (auto& action : taps)
        action();
}

void TouchRouter::wheel(QPointF point, double deltaY) {
    Layer& top = *host_.layers.back();
    if (!top.tree)
        return;
    std::vector<std::shared_ptr<Node>> path;
    hitPath(*top.tree, point, path);
    Node* scrolled = nullptr;
    // The fallback is used only when the path is empty. A path with no scrollable node does not
    // scroll.
    if (path.empty()) {
        // Empty space inside a scroll view still scrolls it.
        scrolled = scrollViewAround(*top.tree, point);
    } else {
        for (auto it = path.rbegin(); it != path.rend() && !scrolled; ++it)
            if ((*it)->scrollable())
                scrolled = it->get();
    }
    if (!scrolled)
        return;
    scrolled->scrollable()->scrollBy(deltaY);
    host_.setNeedsLayout();
}

}  // namespace ui
