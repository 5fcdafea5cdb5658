/*
 * Base of the node tree that the elements build into. A node is prepared with its environment and
 * an identity, then measured, then placed, then drawn. Each child's identity is mixed from its
 * parent's identity and either its index or its explicit id. Measurements are cached per proposal
 * until the environment, identity or content changes. Children hold a raw parent pointer, which a
 * parent clears only while the pointer still names it.
 */
#include "platform/ui/core/Node.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace ui {

namespace {
// Starts at 1. beginLayoutPass bumps it, and currentLayoutPass reads it.
std::uint64_t layoutPass = 1;
}  // namespace

// Order matters: the result depends on the seed, so a node's identity carries the whole chain of
// its ancestors' identities.
std::uint64_t mixIdentity(std::uint64_t seed, std::uint64_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed * 0xff51afd7ed558ccdULL;
}

// Named segments never meet index segments: the top bit tells them apart.
std::uint64_t mixIdentity(std::uint64_t seed, const std::string& segment) {
    return mixIdentity(seed, std::hash<std::string>{}(segment) | (1ULL << 63));
}

// A linear scan. It returns null when the key was never set here, and environmentValue then falls
// back to the key's default.
const void* EnvValues::find(const void* key) const {
    for (const auto& entry : entries_)
        if (entry.key == key)
            return entry.value.get();
    return nullptr;
}

// A key that is set again is replaced where it stands, so the order of entries stays the same.
// operator== depends on this, because it compares the entries index by index.
EnvValues EnvValues::with(Entry entry) const {
    EnvValues copy = *this;
    for (auto& existing : copy.entries_)
        if (existing.key == entry.key) {
            existing = std::move(entry);
            return copy;
        }
    copy.entries_.push_back(std::move(entry));
    return copy;
}

bool EnvValues::operator==(const EnvValues& other) const {
    if (entries_.size() != other.entries_.size())
        return false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& a = entries_[i];
        const Entry& b = other.entries_[i];
        // A shared value counts as equal without calling `equal`. Values of a type without ==
        // always compare unequal, so any new value counts as a change.
        if (a.key != b.key || (a.value != b.value && !a.equal(a.value.get(), b.value.get())))
            return false;
    }
    return true;
}

bool Env::operator==(const Env& o) const {
    // The custom values count as the same when both pointers are equal, which includes both null,
    // or when both are set and their entries compare equal.
    bool sameCustom = custom == o.custom || (custom && o.custom && *custom == *o.custom);
    return sameCustom && font == o.font && foreground == o.foreground && enabled == o.enabled &&
           lineLimit == o.lineLimit && textAlignment == o.textAlignment &&
           strikethrough == o.strikethrough && lineSpacing == o.lineSpacing &&
           safeArea == o.safeArea && layerRect == o.layerRect && host == o.host &&
           layer == o.layer && scrollTargets == o.scrollTargets &&
           layoutDirection == o.layoutDirection && animationScope == o.animationScope;
}

std::uint64_t currentLayoutPass() {
    return layoutPass;
}
void beginLayoutPass() {
    ++layoutPass;
}

// Children kept elsewhere (a lazy stack's rows, a view's last body) may outlive their parent:
// they must not point at it.
Node::~Node() {
    for (auto& child : children_)
        if (child->parent_ == this)
            child->parent_ = nullptr;
}

void Node::prepare(const Env& env, std::uint64_t identity) {
    // Nothing changed, so the cached measurements stay. Any difference clears them and runs
    // onPrepare, which by default prepares the children again.
    if (prepared_ && identity == identity_ && env == env_)
        return;
    prepared_ = true;
    env_ = env;
    identity_ = identity;
    measured_.clear();
    onPrepare();
}

// Every ancestor up to the root loses its cached sizes, and each one learns through which of its
// children the change arrived.
void Node::contentChanged() {
    measured_.clear();
    Node* from = this;
    for (Node* up = parent_; up; from = up, up = up->parent_) {
        up->measured_.clear();
        up->childContentChanged(*from);
    }
}

void Node::childContentChanged(Node&) {}

void Node::clearChildren() {
    for (auto& child : children_)
        if (child->parent_ == this)
            child->parent_ = nullptr;
    children_.clear();
}

void Node::replaceChild(std::size_t index, std::shared_ptr<Node> child) {
    // A child that was adopted by another node keeps its new parent.
    if (children_[index]->parent_ == this)
        children_[index]->parent_ = nullptr;
    child->parent_ = this;
    children_[index] = std::move(child);
}

void Node::onPrepare() {
    prepareChildren();
}

void Node::prepareChildren() {
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->prepare(env_, childIdentity(*children_[i], i));
}

std::uint64_t Node::childIdentity(const Node& child, std::size_t index) const {
    // An unnamed child at index 2 gets mixIdentity(identity_, 2), so its identity moves when it is
    // reordered. A named child keeps its identity at any position.
    return child.explicitId.empty() ? mixIdentity(identity_, std::uint64_t(index))
                                    : mixIdentity(identity_, child.explicitId);
}

QSizeF Node::measure(const Proposal& proposal) {
    // A hit moves to the back of the list. placementProposal searches from the back, so the newest
    // answer wins.
    for (auto it = measured_.begin(); it != measured_.end(); ++it)
        if (it->proposal == proposal) {
            // The newest answer last: placement looks for the proposal used most recently.
            if (std::next(it) != measured_.end())
                std::rotate(it, std::next(it), measured_.end());
            return measured_.back().size;
        }
    QSizeF size = sizeThatFits(proposal);
    // At most 12 proposals are kept; the oldest is dropped first.
    if (measured_.size() >= 12)
        measured_.erase(measured_.begin());
    measured_.push_back({proposal, size});
    return size;
}

// Finds the proposal whose answer matches the placed size to within 0.001. When none matches, the
// frame's own size becomes the proposal.
Proposal Node::placementProposal() const {
    for (auto it = measured_.rbegin(); it != measured_.rend(); ++it)
        if (std::abs(it->size.width() - frame_.width()) < 0.001 &&
            std::abs(it->size.height() - frame_.height()) < 0.001)
            return it->proposal;
    return Proposal::of(frame_.size());
}

void Node::place(const QRectF& frame) {
    frame_ = frame;
    // Containers lay out leading to trailing; in a right-to-left parent the place is mirrored.
    if (parent_ && parent_->env_.layoutDirection == LayoutDirection::rightToLeft &&
        parent_->mirrorsChildren()) {
        const QRectF& outer = parent_->frame_;
        // With a parent spanning 0 to 300, a child placed from 10 to 60 moves to 240 and so spans
        // 240 to 290.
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
    // Sorting happens only when some child has a nonzero zIndex. The sort is stable, so children
    // with equal z keep their order.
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

void Node::walk(TreeVisitor& visitor) {
    // A node is visited before its children, in child order.
    accept(visitor);
    for (const auto& child : children_)
        child->walk(visitor);
}

void Node::addChild(std::shared_ptr<Node> child) {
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
