// Layout of stacks, spacers and the layout modifiers.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/detail/Animator.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace ui {

namespace {

// These helpers translate between width/height and along/across the stack's axis. For a vertical
// stack, along is the height and across is the width.
double along(QSizeF size, Axis axis) {
    return axis == Axis::vertical ? size.height() : size.width();
}
double across(QSizeF size, Axis axis) {
    return axis == Axis::vertical ? size.width() : size.height();
}
std::optional<double> along(const Proposal& p, Axis axis) {
    return axis == Axis::vertical ? p.height : p.width;
}
std::optional<double> across(const Proposal& p, Axis axis) {
    return axis == Axis::vertical ? p.width : p.height;
}
Proposal make(Axis axis, std::optional<double> alongValue, std::optional<double> acrossValue) {
    return axis == Axis::vertical ? Proposal{acrossValue, alongValue}
                                  : Proposal{alongValue, acrossValue};
}
QSizeF makeSize(Axis axis, double alongValue, double acrossValue) {
    return axis == Axis::vertical ? QSizeF(acrossValue, alongValue)
                                  : QSizeF(alongValue, acrossValue);
}

// The upper bound is applied first and the lower one last, so when low exceeds high, low wins:
// clampTo(5, 8, 6) gives 8.
double clampTo(double value, std::optional<double> low, std::optional<double> high) {
    if (high)
        value = std::min(value, *high);
    if (low)
        value = std::max(value, *low);
    return value;
}

double lengthOf(QSizeF size, HAlign) {
    return size.width();
}
double lengthOf(QSizeF size, VAlign) {
    return size.height();
}
// The edge or centre that a guide names, from the leading (top) edge.
template <typename Guide>
double defaultGuide(QSizeF size, Guide guide) {
    int where = int(guide);  // leading/top 0, centre 1, trailing/bottom 2
    // For a width of 100: leading 0, centre 50, trailing 100.
    return lengthOf(size, guide) * where / 2;
}
// Where a child's alignment guide lies, from its leading (top) edge.
template <typename Guide>
double guideOf(const Node& child, QSizeF size, Guide guide) {
    // A guide set with alignmentGuide takes the place of the default edge or centre.
    return child.explicitGuide(guide, size).value_or(defaultGuide(size, guide));
}

// Children lined up on one guide along one dimension: the span they cover around it.
struct GuideSpan {
    // Extent before and after the common guide line (a child may lie wholly on one side).
    double before = -infinity, after = -infinity;
    // before stays at -infinity until the first add, so a span with no children has length 0.
    double length() const { return before == -infinity ? 0 : before + after; }

    template <typename Guide>
    void add(const Node& child, QSizeF size, Guide guide) {
        // before keeps the largest distance from a child's leading edge to its guide, after the
        // largest from the guide to its trailing edge. Widths 60 and 40, both centred, give before
        // 30, after 30 and length 60.
        double at = guideOf(child, size, guide);
        before = std::max(before, at);
        after = std::max(after, lengthOf(size, guide) - at);
    }
    // The guide line's position when the span is placed in [start, start + room] by `guide`.
    template <typename Guide>
    double lineIn(double start, double room, Guide guide) const {
        // The leftover room (room minus length) is split by the guide: leading puts the span at
        // start, centre at half the leftover, trailing at all of it; adding before moves from the
        // span's edge to the line. With room 100, a span of 60 centred and before 30, the line is
        // at start+20+30.
        return start + defaultGuide(QSizeF(room - length(), room - length()), guide) + before;
    }
};

// A child placed by alignment in a container of its own (frame, overlay): the child's guide on
// the container's.
QRectF alignedByGuides(const Node& child, QSizeF size, const QRectF& bounds, Alignment alignment) {
    // aligned places the child by the default edges; the shift then moves it by the difference
    // between the default guide and the child's own guide. A leading guide set at −30 moves the
    // child 30 to the right.
    QRectF placed = aligned(size, bounds, alignment);
    placed.translate(defaultGuide(size, alignment.h) - guideOf(child, size, alignment.h),
                     defaultGuide(size, alignment.v) - guideOf(child, size, alignment.v));
    return placed;
}

// Stacks take the elements of a group in its place.
void flattenInto(std::vector<std::shared_ptr<Node>>& out, const Element& element) {
    // Groups are spliced in recursively, so nested groups flatten too; an empty element becomes an
    // EmptyNode so that it keeps its slot.
    auto* group = dynamic_cast<GroupNode*>(element.node());
    if (group) {
        for (const auto& child : group->children())
            flattenInto(out, Element(child));
        return;
    }
    out.push_back(element.empty() ? std::make_shared<EmptyNode>() : element.shared());
}

template <typename N>
Element buildStack(std::shared_ptr<N> node, const std::vector<Element>& children) {
    std::vector<std::shared_ptr<Node>> flat;
    for (const auto& child : children)
        flattenInto(flat, child);
    for (auto& child : flat)
        node->addChild(std::move(child));
    return Element(std::move(node));
}

}  // namespace

// --- Stack

void StackNode::onPrepare() {
    for (const auto& child : children()) {
        // Spacers and dividers learn the stack's axis before they are prepared; inStack switches
        // SpacerNode::sizeThatFits to its along-axis branch.
        if (auto* spacer = dynamic_cast<SpacerNode*>(child.get())) {
            spacer->axis = axis_;
            spacer->inStack = true;
        }
        if (auto* divider = dynamic_cast<DividerNode*>(child.get()))
            divider->axis = axis_;
    }
    prepareChildren();
}

std::vector<Node*> StackNode::laidOut() const {
    // Empty children get no length and no spacing; placeChildren still places them, in a zero-size
    // rect.
    std::vector<Node*> items;
    for (const auto& child : children())
        if (!child->isEmpty())
            items.push_back(child.get());
    return items;
}

// Picks each item's length along the axis. Each item is probed at 0 for its minimum and at
// infinity for its flexibility (maximum minus minimum). Items are then ordered by descending
// layoutPriority and, within a priority, by ascending flexibility. Each priority group shares the
// room left after reserving the minimums of all lower-priority groups; within a group, items are
// offered room in that order, and what one takes is gone before the next is offered.
std::vector<double> StackNode::allocate(const Proposal& p, const std::vector<Node*>& items) {
    std::vector<double> lengths(items.size(), 0);
    auto crossProposal = across(p, axis_);
    auto total = along(p, axis_);
    // With no length along the axis, each item takes its ideal length, and nothing is shared or
    // reserved.
    if (!total) {
        for (std::size_t i = 0; i < items.size(); ++i)
            lengths[i] = along(items[i]->measure(make(axis_, std::nullopt, crossProposal)), axis_);
        return lengths;
    }
    // Three items with spacing 8 set aside 16 points.
    double spacing = items.size() > 1 ? spacing_ * double(items.size() - 1) : 0;
    double remaining = std::max(0.0, *total - spacing);
    struct Item {
        std::size_t index;
        double priority, minimum, flexibility;
        bool spacer;
    };
    std::vector<Item> order;
    for (std::size_t i = 0; i < items.size(); ++i) {
        double minimum = along(items[i]->measure(make(axis_, 0.0, crossProposal)), axis_);
        double maximum = along(items[i]->measure(make(axis_, infinity, crossProposal)), axis_);
        bool spacer = dynamic_cast<SpacerNode*>(items[i]) != nullptr;
        order.push_back({i, items[i]->layoutPriority(), minimum, maximum - minimum, spacer});
    }
    // A stable sort keeps source order among items of equal priority and flexibility.
    std::stable_sort(order.begin(), order.end(), [](const Item& a, const Item& b) {
        if (a.priority != b.priority)
            return a.priority > b.priority;
        return a.flexibility < b.flexibility;
    });
    for (std::size_t k = 0; k < order.size();) {
        std::size_t end = k;
        while (end < order.size() && order[end].priority == order[k].priority)
            ++end;
        double reservedForLower = 0;
        for (std::size_t j = end; j < order.size(); ++j)
            reservedForLower += order[j].minimum;
        // With remaining 300 and lower groups' minimums totalling 50, this group shares 250.
        double groupSpace = std::max(0.0, remaining - reservedForLower);
        double used = 0;
        for (std::size_t j = k; j < end; ++j) {
            // Spacers only take what views of a bounded length leave: such a view is offered
            // the room the spacers' minimum lengths leave, not an equal share, so a spacer
            // never cuts a label. Views as flexible as a spacer share the room with it.
            bool bounded = std::isfinite(order[j].flexibility) && order[j].flexibility < 1e9;
            double spacersAfter = 0;
            std::size_t othersFromHere = 0;
            // From item j to the group's end, this counts the minimums of the spacers after j and
            // the non-spacers including j.
            for (std::size_t m = j; m < end; ++m) {
                if (order[m].spacer && m != j)
                    spacersAfter += order[m].minimum;
                else if (!order[m].spacer)
                    ++othersFromHere;
            }
            // With group room 200 holding a label and then a spacer of minimum 8, the label is
            // offered (200−8)/1 = 192. If the label takes 50, the spacer is then offered 150/1 =
            // 150.
            double offer =
                order[j].spacer || !bounded || othersFromHere == 0
                    ? std::max(0.0, groupSpace / double(end - j))
                    : std::max(0.0, (groupSpace - spacersAfter) / double(othersFromHere));
            double chosen =
                along(items[order[j].index]->measure(make(axis_, offer, crossProposal)), axis_);
            lengths[order[j].index] = chosen;
            // groupSpace shrinks by each chosen length, so later items are offered the rest; the
            // offer itself is floored at 0.
            groupSpace -= chosen;
            used += chosen;
        }
        // Lower groups get what this group left; their minimums were only reserved, not given.
        remaining = std::max(0.0, remaining - used);
        k = end;
    }
    return lengths;
}

QSizeF StackNode::sizeThatFits(const Proposal& p) {
    auto items = laidOut();
    if (items.empty())
        return {0, 0};
    auto lengths = allocate(p, items);
    // The along length is the allocated lengths plus the spacing. The across length is the span of
    // the children lined up on the alignment's guide, so a moved guide can make the stack wider
    // than its widest child.
    double total =
        std::accumulate(lengths.begin(), lengths.end(), 0.0) + spacing_ * double(items.size() - 1);
    GuideSpan span;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Each item is measured again at its allocated length to learn its size across the axis.
        QSizeF size = items[i]->measure(make(axis_, lengths[i], across(p, axis_)));
        if (axis_ == Axis::vertical)
            span.add(*items[i], size, alignment_.h);
        else
            span.add(*items[i], size, alignment_.v);
    }
    return makeSize(axis_, total, span.length());
}

void StackNode::placeChildren() {
    auto items = laidOut();
    Proposal p = placementProposal();
    auto lengths = allocate(p, items);
    std::vector<QSizeF> sizes;
    GuideSpan span;  // children lined up across the axis on the alignment's guide
    for (std::size_t i = 0; i < items.size(); ++i) {
        sizes.push_back(items[i]->measure(make(axis_, lengths[i], across(p, axis_))));
        // The rect keeps the allocated along length even when the child measured differently;
        // across, it takes the child's measured size.
        QSizeF placed = makeSize(axis_, lengths[i], across(sizes[i], axis_));
        if (axis_ == Axis::vertical)
            span.add(*items[i], placed, alignment_.h);
        else
            span.add(*items[i], placed, alignment_.v);
    }
    // One line across the axis, placed inside the frame by the alignment; each child's guide is
    // then set on it.
    double line = axis_ == Axis::vertical
                      ? span.lineIn(frame_.left(), frame_.width(), alignment_.h)
                      : span.lineIn(frame_.top(), frame_.height(), alignment_.v);
    double position = axis_ == Axis::vertical ? frame_.top() : frame_.left();
    for (std::size_t i = 0; i < items.size(); ++i) {
        QSizeF placed = makeSize(axis_, lengths[i], across(sizes[i], axis_));
        // The child's origin is the line minus its guide, so a child whose leading guide is −30
        // starts 30 points after the line.
        QPointF origin = axis_ == Axis::vertical
                             ? QPointF(line - guideOf(*items[i], placed, alignment_.h), position)
                             : QPointF(position, line - guideOf(*items[i], placed, alignment_.v));
        items[i]->place(QRectF(origin, placed));
        // The position advances by the allocated length, not by the measured one.
        position += lengths[i] + spacing_;
    }
    for (const auto& child : children())
        if (child->isEmpty())
            child->place(QRectF(frame_.topLeft(), QSizeF(0, 0)));
}

Element VStack(std::vector<Element> children) {
    return VStack({}, std::move(children));
}
Element VStack(StackOptions options, std::vector<Element> children) {
    return buildStack(
        std::make_shared<StackNode>(Axis::vertical, options.alignment, options.spacing), children);
}
Element HStack(std::vector<Element> children) {
    return HStack({}, std::move(children));
}
Element HStack(StackOptions options, std::vector<Element> children) {
    return buildStack(
        std::make_shared<StackNode>(Axis::horizontal, options.alignment, options.spacing),
        children);
}

// --- ZStack and groups

QSizeF ZStackNode::sizeThatFits(const Proposal& p) {
    GuideSpan h, v;
    // Both dimensions use guide spans, so the size covers every non-empty child as lined up on the
    // alignment's guides.
    for (const auto& child : children()) {
        if (child->isEmpty())
            continue;
        QSizeF size = child->measure(p);
        h.add(*child, size, alignment_.h);
        v.add(*child, size, alignment_.v);
    }
    // FillStack takes each proposed dimension where one is given and falls back to the span where
    // it is open.
    if (fill_)
        return {p.width.value_or(h.length()), p.height.value_or(v.length())};
    return {h.length(), v.length()};
}

void ZStackNode::placeChildren() {
    Proposal p = placementProposal();
    GuideSpan h, v;
    for (const auto& child : children()) {
        if (child->isEmpty())
            continue;
        h.add(*child, child->measure(p), alignment_.h);
        v.add(*child, child->measure(p), alignment_.v);
    }
    QPointF line(h.lineIn(frame_.left(), frame_.width(), alignment_.h),
                 v.lineIn(frame_.top(), frame_.height(), alignment_.v));
    for (const auto& child : children()) {
        QSizeF size = child->measure(p);
        // Empty children are placed by plain alignment in the frame and take no part in the spans.
        if (child->isEmpty()) {
            child->place(aligned(size, frame_, alignment_));
            continue;
        }
        child->place(QRectF(QPointF(line.x() - guideOf(*child, size, alignment_.h),
                                    line.y() - guideOf(*child, size, alignment_.v)),
                            size));
    }
}

Element ZStack(std::vector<Element> children) {
    return ZStack(Alignment::center, std::move(children));
}
Element ZStack(Alignment alignment, std::vector<Element> children) {
    return buildStack(std::make_shared<ZStackNode>(alignment, false), children);
}
Element FillStack(Alignment alignment, std::vector<Element> children) {
    return buildStack(std::make_shared<ZStackNode>(alignment, true), children);
}

QSizeF GroupNode::sizeThatFits(const Proposal& p) {
    // Used when a group is laid out itself rather than flattened into a stack: its size is the
    // largest width and the largest height its children report under the same proposal.
    double width = 0, height = 0;
    for (const auto& child : children()) {
        QSizeF size = child->measure(p);
        width = std::max(width, size.width());
        height = std::max(height, size.height());
    }
    return {width, height};
}

void GroupNode::placeChildren() {
    // Each child is centred in the group's frame at the size it measures for that frame.
    for (const auto& child : children())
        child->place(
            aligned(child->measure(Proposal::of(frame_.size())), frame_, Alignment::center));
}

Element Group(std::vector<Element> children) {
    auto group = std::make_shared<GroupNode>();
    for (auto& child : children)
        group->addChild(child.empty() ? std::make_shared<EmptyNode>() : child.shared());
    return Element(std::move(group));
}

// --- Spacer and Divider

QSizeF SpacerNode::sizeThatFits(const Proposal& p) {
    // Outside a stack a spacer takes the proposal, with 0 where none is given: {nullopt, 30} gives
    // 0×30.
    if (!inStack)
        return {p.width.value_or(0), p.height.value_or(0)};
    // In a stack a spacer is at least minLength along the axis and nothing across. With minLength
    // 8, an offer of 0 gives 8 and an offer of 120 gives 120; probed at infinity it reports
    // infinity, so allocate treats it as unbounded.
    double length = std::max(minLength(), along(p, axis).value_or(minLength()));
    return makeSize(axis, length, 0);
}

QSizeF DividerNode::sizeThatFits(const Proposal& p) {
    // Across the stack's axis: a horizontal line in a VStack.
    if (axis == Axis::vertical)
        return {p.width.value_or(0), 1};
    return {1, p.height.value_or(0)};
}

void DividerNode::draw(QPainter& painter) {
    painter.fillRect(frame_, Color::rgb(60, 60, 67, 0.29).resolve());
}

Element Spacer(std::optional<double> minLength) {
    return Element(std::make_shared<SpacerNode>(minLength));
}
Element Divider() {
    return Element(std::make_shared<DividerNode>());
}

// --- frames

// Fixed dimensions move as a whole when they change in an animated update; the layout around
// follows the size drawn now.
std::pair<std::optional<double>, std::optional<double>> FrameNode::shownSize() {
    Animator* animator = animatorOf(env_);
    // Without an animator or a fixed dimension, the targets are used as they are.
    if (!animator || (!width_ && !height_))
        return {width_, height_};
    // Both dimensions are animated together as one point, with a missing one as 0; only the fixed
    // dimensions are returned.
    QPointF size(width_.value_or(0), height_.value_or(0));
    QPointF shown =
        animator->value(identity_, MotionSlot::frameSize, size, animator->animationFor(env_));
    // While the shown size still differs from the target, the animator is told that this node is
    // moving.
    if (shown != size)
        animator->noteMovingSize(shared_from_this());
    return {width_ ? std::optional(shown.x()) : std::nullopt,
            height_ ? std::optional(shown.y()) : std::nullopt};
}

QSizeF FrameNode::sizeThatFits(const Proposal& p) {
    auto [width, height] = shownSize();
    // A fixed dimension replaces the proposal for the child, and the frame reports it whatever the
    // child picks: frame(60, 40) around a 100×20 text reports 60×40.
    Proposal inner{width ? width : p.width, height ? height : p.height};
    QSizeF size = child().measure(inner);
    return {width.value_or(size.width()), height.value_or(size.height())};
}

void FrameNode::placeChildren() {
    auto [width, height] = shownSize();
    Proposal outer = placementProposal();
    Proposal inner{width ? width : outer.width, height ? height : outer.height};
    // The child is aligned in the frame by guides, so a guide set inside the child moves it within
    // the frame.
    child().place(alignedByGuides(child(), child().measure(inner), frame_, alignment_));
}

namespace {
// The child is offered the proposal clamped to the limits, or the ideal size when nothing is
// offered: an offer of 500 with a max of 300 gives 300.
std::optional<double> flexProposal(std::optional<double> offered, std::optional<double> low,
                                   std::optional<double> ideal, std::optional<double> high) {
    if (!offered)
        return ideal;
    return clampTo(*offered, low, high);
}

// The frame's own length in one dimension. With no offer, the ideal (or the child's size) clamped.
// With a max, the offer clamped, so an offer of 400 with a max of infinity gives 400. With only a
// min, the child's size but at least the min: a child of 30 with a min of 50 gives 50. Otherwise,
// the child's size.
double flexChoice(std::optional<double> offered, double childSize, std::optional<double> low,
                  std::optional<double> ideal, std::optional<double> high) {
    if (!offered)
        return clampTo(ideal.value_or(childSize), low, high);
    if (high)
        return clampTo(*offered, low, high);
    if (low)
        return std::max(*low, childSize);
    return childSize;
}
}  // namespace

QSizeF FlexFrameNode::sizeThatFits(const Proposal& p) {
    const auto& l = limits_;
    Proposal inner{flexProposal(p.width, l.minWidth, l.idealWidth, l.maxWidth),
                   flexProposal(p.height, l.minHeight, l.idealHeight, l.maxHeight)};
    QSizeF size = child().measure(inner);
    return {flexChoice(p.width, size.width(), l.minWidth, l.idealWidth, l.maxWidth),
            flexChoice(p.height, size.height(), l.minHeight, l.idealHeight, l.maxHeight)};
}

void FlexFrameNode::placeChildren() {
    const auto& l = limits_;
    Proposal outer = placementProposal();
    Proposal inner{flexProposal(outer.width, l.minWidth, l.idealWidth, l.maxWidth),
                   flexProposal(outer.height, l.minHeight, l.idealHeight, l.maxHeight)};
    child().place(alignedByGuides(child(), child().measure(inner), frame_, l.alignment));
}

QSizeF PaddingNode::sizeThatFits(const Proposal& p) {
    double dx = insets_.leading + insets_.trailing, dy = insets_.top + insets_.bottom;
    // The child is offered the proposal less the insets, floored at 0, and open dimensions stay
    // open: insets 16+16 on a width of 100 offer 68, and the size is the child's plus 32.
    Proposal inner{p.width ? std::optional<double>(std::max(0.0, *p.width - dx)) : std::nullopt,
                   p.height ? std::optional<double>(std::max(0.0, *p.height - dy)) : std::nullopt};
    QSizeF size = child().measure(inner);
    return {size.width() + dx, size.height() + dy};
}

void PaddingNode::placeChildren() {
    QRectF inner =
        frame_.adjusted(insets_.leading, insets_.top, -insets_.trailing, -insets_.bottom);
    // When the insets exceed the frame, the inner rect is clamped to zero size rather than left
    // negative.
    if (inner.width() < 0)
        inner.setWidth(0);
    if (inner.height() < 0)
        inner.setHeight(0);
    Proposal outer = placementProposal();
    double dx = insets_.leading + insets_.trailing, dy = insets_.top + insets_.bottom;
    auto less = [](std::optional<double> v, double d) {
        return v ? std::optional<double>(std::max(0.0, *v - d)) : std::nullopt;
    };
    Proposal proposal{less(outer.width, dx), less(outer.height, dy)};
    child().place(aligned(child().measure(proposal), inner, Alignment::center));
}

QSizeF FixedSizeNode::sizeThatFits(const Proposal& p) {
    // A fixed axis is measured with no proposal, so the child reports its ideal length there; the
    // other axis passes through as it is.
    return child().measure(
        {horizontal_ ? std::nullopt : p.width, vertical_ ? std::nullopt : p.height});
}

double AspectRatioNode::ratio() const {
    // A missing or non-positive ratio falls back to the child's ideal width divided by its ideal
    // height, and to 1 when that height is 0.
    if (ratio_ && *ratio_ > 0)
        return *ratio_;
    QSizeF ideal = const_cast<Node&>(child()).measure(Proposal::unspecified());
    return ideal.height() > 0 ? ideal.width() / ideal.height() : 1;
}

QSizeF AspectRatioNode::sizeThatFits(const Proposal& p) {
    double r = ratio();
    QSizeF target;
    if (p.width && p.height) {
        double w = *p.width, h = *p.height;
        // With ratio 2 and a 100×100 proposal, fit is width-bound (50 ≤ 100) and gives 100×50;
        // fill is height-bound and gives 200×100.
        bool widthBound = (mode_ == ContentMode::fit) ? (w / r <= h) : (w / r >= h);
        target = widthBound ? QSizeF(w, w / r) : QSizeF(h * r, h);
    } else if (p.width) {
        target = {*p.width, *p.width / r};
    } else if (p.height) {
        target = {*p.height * r, *p.height};
    } else {
        QSizeF ideal = child().measure(Proposal::unspecified());
        target = {ideal.width(), ideal.width() / r};
    }
    // An infinite proposed dimension makes the target infinite; the child's own size under the
    // original proposal is used instead.
    if (!std::isfinite(target.width()) || !std::isfinite(target.height()))
        return child().measure(p);
    child().measure(Proposal::of(target));
    return target;
}

void AspectRatioNode::placeChildren() {
    child().place(aligned(child().measure(Proposal::of(frame_.size())), frame_, Alignment::center));
}

void SafeAreaNode::placeChildren() {
    // Each chosen edge of the frame that lies within the safe margin (plus 0.5 slack) is pushed
    // out to the layer's edge: a frame top of 44 with a safe top of 44 extends to the layer's top.
    // Frames further inside are left as they are.
    QRectF area = env_.layerRect;
    const EdgeInsets& safe = env_.safeArea;
    QRectF extended = frame_;
    const double slack = 0.5;
    if (edges_.has(Edge::top) && frame_.top() <= area.top() + safe.top + slack)
        extended.setTop(std::min(frame_.top(), area.top()));
    if (edges_.has(Edge::bottom) && frame_.bottom() >= area.bottom() - safe.bottom - slack)
        extended.setBottom(std::max(frame_.bottom(), area.bottom()));
    if (edges_.has(Edge::leading) && frame_.left() <= area.left() + safe.leading + slack)
        extended.setLeft(std::min(frame_.left(), area.left()));
    if (edges_.has(Edge::trailing) && frame_.right() >= area.right() - safe.trailing - slack)
        extended.setRight(std::max(frame_.right(), area.right()));
    child().measure(Proposal::of(extended.size()));
    child().place(extended);
}

void OffsetNode::placeChildren() {
    // When an animator exists, the offset is animated; the child is placed at the frame moved by
    // the shown offset, at the frame's size.
    QPointF shown = offset_;
    if (Animator* animator = animatorOf(env_))
        shown =
            animator->value(identity_, MotionSlot::offset, offset_, animator->animationFor(env_));
    child().place(frame_.translated(shown));
}

LayerNode::LayerNode(std::shared_ptr<Node> main, std::shared_ptr<Node> layer, Alignment alignment,
                     bool behind)
    : alignment_(alignment), mainIndex_(behind ? 1 : 0) {
    // behind stores the layer before main, so mainIndex_ is 1; otherwise main is at index 0.
    if (behind) {
        addChild(std::move(layer));
        addChild(std::move(main));
    } else {
        addChild(std::move(main));
        addChild(std::move(layer));
    }
}

void LayerNode::placeChildren() {
    main().place(frame_);
    // The layer is measured at the frame's size and aligned in it by guides, while main simply
    // takes the whole frame.
    layer().place(
        alignedByGuides(layer(), layer().measure(Proposal::of(frame_.size())), frame_, alignment_));
}

void EnvNode::onPrepare() {
    // The change is applied to a copy, so this node keeps env_; the child is prepared with the
    // changed copy under identity slot 0.
    Env changed = env_;
    change_(changed);
    child().prepare(changed, childIdentity(child(), 0));
}

}  // namespace ui
