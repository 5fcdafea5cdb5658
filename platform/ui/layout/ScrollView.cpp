#include "platform/ui/layout/ScrollView.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/HostServices.hpp"
#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/detail/Animator.hpp"
#include "platform/ui/layout/ScrollNodes.hpp"

namespace ui {

void ScrollTargets::add(const std::shared_ptr<ScrollState>& state) {
    views.erase(std::remove_if(views.begin(), views.end(), [](auto& w) { return w.expired(); }),
                views.end());
    for (auto& view : views)
        if (view.lock() == state)
            return;
    views.push_back(state);
}

// --- ScrollView

double ScrollViewNode::maxOffset() const {
    return std::max(0.0, state_->contentHeight - state_->viewport);
}

void ScrollViewNode::setOffset(double offset) {
    state_->offset = std::clamp(offset, 0.0, maxOffset());
}

void ScrollViewNode::scrollBy(double delta) {
    setOffset(state_->offset + delta);
}

QSizeF ScrollViewNode::sizeThatFits(const Proposal& p) {
    if (p.width && p.height)
        return {*p.width, *p.height};
    QSizeF content = children()[0]->measure({p.width, std::nullopt});
    return {p.width.value_or(content.width()), p.height.value_or(content.height())};
}

bool ScrollViewNode::aimAtPending() {
    auto& targets = env_.scrollTargets;
    if (!targets || !targets->pending)
        return false;
    auto place = locateRow(*children()[0], targets->pending->id);
    if (!place)
        return false;
    double target = place->top;
    auto anchor = targets->pending->anchor;
    if (anchor) {
        target = place->top + anchor->y * place->height - anchor->y * state_->viewport;
    } else if (place->top >= state_->offset &&
               place->top + place->height <= state_->offset + state_->viewport) {
        target = state_->offset;  // already fully shown
    } else if (place->top > state_->offset) {
        target = place->top + place->height - state_->viewport;
    }
    setOffset(target);
    state_->animateNext = targets->pending->animated;
    if (--targets->pending->settlePasses <= 0) {
        targets->pending.reset();
    } else if (env_.host) {
        env_.host->setNeedsLayout();
    }
    return true;
}

namespace {
// The lazy stack a scroll view's rows live in (not one inside a nested scroll view).
LazyStackNode* rowsOf(Node& content) {
    std::vector<Node*> stack{&content};
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        if (auto* lazy = dynamic_cast<LazyStackNode*>(node))
            return lazy;
        if (node != &content && dynamic_cast<ScrollViewNode*>(node))
            continue;
        for (auto it = node->children().rbegin(); it != node->children().rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}
}  // namespace

// Unless the user or the program scrolled since, the row that was at the top stays there, at the
// same depth, whatever changed above or in it. Returns where that row is (measured), and in
// `moved` whether keeping it moved the offset.
std::optional<RowPlace> ScrollViewNode::keepAnchoredRow(Node& content, bool& moved) {
    moved = false;
    const auto& anchor = state_->anchor;
    if (!anchor || state_->offset != state_->anchoredOffset)
        return std::nullopt;
    LazyStackNode* rows = rowsOf(content);
    auto place = rows ? rows->locateMeasured(anchor->id, anchor->index) : std::nullopt;
    if (!place)
        return std::nullopt;
    // Measuring the row may have changed the content's height.
    state_->contentHeight = content.measure({frame_.width(), std::nullopt}).height();
    place->top += rows->frame().top() - content.frame().top();
    double before = state_->offset;
    setOffset(place->top + anchor->delta);
    moved = state_->offset != before;
    return place;
}

// The row kept in place stays the anchor while the top of the view is still within it, even when
// the offset could not reach it (a list shorter below it than a screen): taken afresh from the
// offset, the anchor would be whichever row estimates or that clamp put there.
void ScrollViewNode::noteAnchor(Node& content, const std::optional<RowPlace>& kept) {
    state_->anchoredOffset = state_->offset;
    if (kept && state_->anchor && state_->anchor->delta < kept->height) {
        state_->anchor->index = kept->index;
        return;
    }
    state_->anchor.reset();
    if (LazyStackNode* rows = rowsOf(content))
        state_->anchor =
            rows->rowAt(state_->offset - (rows->frame().top() - content.frame().top()));
}

// Rows measured while placing may have moved the row kept at the top: it is put back within this
// layout (a few rounds, as rows coming into view are measured in turn), so that no frame shows the
// list anywhere else.
void ScrollViewNode::settleAnchoredRow(Node& content, QSizeF& size) {
    for (int round = 0; round < 3; ++round) {
        bool moved = false;
        std::optional<RowPlace> place = keepAnchoredRow(content, moved);
        if (!moved)
            return;
        noteAnchor(content, place);
        state_->shown = state_->offset;
        if (Animator* animator = animatorOf(env_))
            animator->value(identity_, MotionSlot::scroll, state_->offset, std::nullopt);
        size = content.measure({frame_.width(), std::nullopt});
        content.place(
            QRectF(frame_.left(), frame_.top() - state_->shown, frame_.width(), size.height()));
    }
}

void ScrollViewNode::placeChildren() {
    if (env_.host) {
        state_ = env_.host->persistent<ScrollState>(identity_);
        if (env_.scrollTargets)
            env_.scrollTargets->add(state_);
    }
    Node& content = *children()[0];
    state_->contentHeight = content.measure({frame_.width(), std::nullopt}).height();
    state_->viewport = frame_.height();
    bool kept = false;
    std::optional<RowPlace> anchored = keepAnchoredRow(content, kept);
    QSizeF size = content.measure({frame_.width(), std::nullopt});
    setOffset(state_->offset);
    bool aimed = aimAtPending();
    noteAnchor(content, aimed ? std::nullopt : anchored);
    state_->shown = state_->offset;
    if (Animator* animator = animatorOf(env_)) {
        // Keeping the row in place is no motion: the content stays where the user saw it.
        auto animation = kept ? std::nullopt : animator->animationFor(env_);
        if (state_->animateNext && !animation)
            animation = Animation();
        state_->shown = animator->value(identity_, MotionSlot::scroll, state_->offset, animation);
    }
    state_->animateNext = false;
    content.place(
        QRectF(frame_.left(), frame_.top() - state_->shown, frame_.width(), size.height()));
    if (anchored && !aimed && state_->shown == state_->offset)
        settleAnchoredRow(content, size);
    // Rows measured while placing may change the content height.
    QSizeF after = content.measure({frame_.width(), std::nullopt});
    if (after.height() != size.height()) {
        state_->contentHeight = after.height();
        if (env_.host)
            env_.host->setNeedsLayout();
    }
    if (state_->reported != state_->offset && env_.host) {
        state_->reported = state_->offset;
        if (options_.onOffsetChange) {
            auto callback = options_.onOffsetChange;
            double offset = state_->offset;
            env_.host->afterLayout([callback, offset] { callback(offset); });
        }
    }
}

namespace {
const double indicatorStripWidth = 14;
const double indicatorMinimumLength = 36;
const double pageOverlap = 40;  // of the last page, kept in sight after Page Down
}  // namespace

std::optional<QRectF> ScrollViewNode::indicator() const {
    if (!options_.showsIndicators || state_->contentHeight <= state_->viewport + 0.5 ||
        state_->viewport <= 0)
        return std::nullopt;
    double ratio = state_->viewport / state_->contentHeight;
    double length = std::max(indicatorMinimumLength, state_->viewport * ratio);
    double travel = state_->viewport - length;
    double position = maxOffset() > 0 ? std::clamp(state_->shown / maxOffset(), 0.0, 1.0) : 0;
    return QRectF(frame_.right() - 5, frame_.top() + travel * position, 3, length);
}

bool ScrollViewNode::indicatorStripContains(QPointF point) const {
    return indicator() && frame_.contains(point) &&
           point.x() >= frame_.right() - indicatorStripWidth;
}

double ScrollViewNode::grabIndicator(QPointF point) {
    auto knob = indicator();
    if (!knob)
        return 0;
    double travel = state_->viewport - knob->height();
    if (travel <= 0)
        return 0;
    double perPoint = maxOffset() / travel;
    if (!knob->adjusted(0, -4, 0, 4).contains(QPointF(knob->center().x(), point.y())))
        setOffset((point.y() - frame_.top() - knob->height() / 2) * perPoint);
    return perPoint;
}

void ScrollViewNode::page(int pages) {
    double step = std::max(state_->viewport - pageOverlap, state_->viewport / 2);
    scrollBy(step * pages);
}

void ScrollViewNode::scrollToEnd(bool bottom) {
    setOffset(bottom ? maxOffset() : 0);
}

void ScrollViewNode::draw(QPainter& painter) {
    painter.save();
    painter.setClipRect(frame_, Qt::IntersectClip);
    Node::draw(painter);
    if (auto bar = indicator()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Seen on either appearance's background, so that it can be found and dragged.
        bool dark = currentAppearance() == Appearance::dark;
        painter.setBrush(dark ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 70));
        painter.drawRoundedRect(*bar, 1.5, 1.5);
    }
    painter.restore();
}

std::optional<RowPlace> locateRow(Node& content, const std::string& id) {
    if (auto* lazy = dynamic_cast<LazyStackNode*>(&content)) {
        auto place = lazy->locate(id);
        if (place)
            place->top += lazy->frame().top() - content.frame().top();
        return place;
    }
    // Depth-first: an element with that .id(), or a lazy stack holding it.
    std::vector<Node*> stack{&content};
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        if (node != &content && node->explicitId == id)
            return RowPlace{node->frame().top() - content.frame().top(), node->frame().height()};
        if (auto* lazy = dynamic_cast<LazyStackNode*>(node)) {
            if (auto place = lazy->locate(id)) {
                place->top += lazy->frame().top() - content.frame().top();
                return place;
            }
            continue;
        }
        for (auto it = node->children().rbegin(); it != node->children().rend(); ++it)
            stack.push_back(it->get());
    }
    return std::nullopt;
}

Element ScrollView(Element content, ScrollOptions options) {
    auto node = content.empty() ? std::make_shared<EmptyNode>() : content.shared();
    return Element(std::make_shared<ScrollViewNode>(node, std::move(options)));
}

}  // namespace ui
