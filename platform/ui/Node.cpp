/*
 * Shared behaviour of the node tree: identity, memoized measurement, placement and painting.
 * prepare passes the environment down and derives each child's identity from its parent's by
 * mixing in the child's index or explicit id. A global pass counter, advanced by beginLayoutPass,
 * invalidates every node's measure cache at once. placementProposal searches that cache for the
 * proposal that produced the placed size. place mirrors frames inside right-to-left parents before
 * recursing, and draw keeps tree order unless z-indices call for a stable sort.
 */
#include "platform/ui/Node.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace ui {

namespace {
// Starts at 1, so a measuredPass_ of 0, on a new or just-prepared node, never matches the current
// pass.
std::uint64_t layoutPass = 1;

std::uint64_t mix(std::uint64_t seed, std::uint64_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed * 0xff51afd7ed558ccdULL;
}
}  // namespace

std::uint64_t currentLayoutPass() {
    return layoutPass;
}
void beginLayoutPass() {
    ++layoutPass;
}

Node::~Node() = default;

void Node::prepare(const Env& env, std::uint64_t identity) {
    env_ = env;
    identity_ = identity;
    // Resetting the pass makes the next measure drop sizes cached before the node was re-prepared.
    measuredPass_ = 0;
    onPrepare();
}

void Node::onPrepare() {
    prepareChildren();
}

void Node::prepareChildren() {
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->prepare(env_, childIdentity(*children_[i], i));
}

std::uint64_t Node::childIdentity(const Node& child, std::size_t index) const {
    // The top bit keeps explicit-id segments apart from index segments: an id hashing to 5 gives
    // 2^63+5, while index 5 stays 5.
    std::uint64_t segment = child.explicitId.empty()
                                ? index
                                : std::hash<std::string>{}(child.explicitId) | (1ULL << 63);
    return mix(identity_, segment);
}

QSizeF Node::measure(const Proposal& proposal) {
    if (measuredPass_ != layoutPass) {
        measured_.clear();
        measuredPass_ = layoutPass;
    }
    for (const auto& entry : measured_)
        if (entry.proposal == proposal)
            return entry.size;
    QSizeF size = sizeThatFits(proposal);
    // At most 12 proposals are cached per pass, and the oldest is evicted first.
    if (measured_.size() >= 12)
        measured_.erase(measured_.begin());
    measured_.push_back({proposal, size});
    return size;
}

Proposal Node::placementProposal() const {
    if (measuredPass_ == layoutPass) {
        // Newest entries are searched first, and sizes within 0.001 count as equal.
        for (auto it = measured_.rbegin(); it != measured_.rend(); ++it)
            if (std::abs(it->size.width() - frame_.width()) < 0.001 &&
                std::abs(it->size.height() - frame_.height()) < 0.001)
                return it->proposal;
    }
    return Proposal::of(frame_.size());
}

void Node::place(const QRectF& frame) {
    frame_ = frame;
    // Containers lay out leading to trailing; in a right-to-left parent the place is mirrored.
    if (parent_ && parent_->env_.layoutDirection == LayoutDirection::rightToLeft &&
        parent_->mirrorsChildren()) {
        const QRectF& outer = parent_->frame_;
        // Reflects the frame inside the parent: in a parent spanning 0 to 100, a child placed at
        // 10 to 30 moves to 70 to 90.
        frame_.moveLeft(outer.left() + outer.right() - frame.right());
    }
    placeChildren();
}

void Node::placeChildren() {
    for (auto& child : children_)
        child->place(frame_);
}

void Node::paint(QPainter& painter) {
    draw(painter);
}

void Node::draw(QPainter& painter) {
    bool reordered =
        ordersByZIndex() && std::any_of(children_.begin(), children_.end(),
                                        [](const auto& c) { return c->zIndex() != 0; });
    if (!reordered) {
        for (auto& child : children_)
            child->paint(painter);
        return;
    }
    for (Node* child : drawOrder())
        child->paint(painter);
}

std::vector<Node*> Node::drawOrder() const {
    std::vector<Node*> order;
    order.reserve(children_.size());
    for (const auto& child : children_)
        order.push_back(child.get());
    if (ordersByZIndex() && order.size() > 1)
        std::stable_sort(order.begin(), order.end(),
                         [](Node* a, Node* b) { return a->zIndex() < b->zIndex(); });
    return order;
}

std::optional<double> Node::explicitGuide(HAlign, QSizeF) const {
    return std::nullopt;
}
std::optional<double> Node::explicitGuide(VAlign, QSizeF) const {
    return std::nullopt;
}

void Node::addChild(std::shared_ptr<Node> child) {
    // Sets the parent link that place reads for right-to-left mirroring and that ancestor walks
    // follow.
    child->parent_ = this;
    children_.push_back(std::move(child));
}

double Node::layoutPriority() const {
    return 0;
}

bool Node::hitsContent(QPointF) const {
    return false;
}

}  // namespace ui
