/*
 * Implements a vertical scroll container, a lazily built vertical stack, and a reader whose proxy
 * scrolls to rows by id. ScrollReaderNode keeps a persistent ScrollTargets and passes it down
 * through the environment. Each ScrollViewNode registers its persistent ScrollState there during
 * placement, and ScrollProxy writes a pending target or a new offset into it and requests layout.
 * On the next placement the scroll view clamps the offset and resolves the pending row through
 * locateRow, which asks LazyStackNode for measured or estimated row tops; it then animates the
 * shown offset and places its content shifted by it. LazyStackNode builds and measures only rows
 * near the enclosing scroll view's frame, stores their heights per id, and requests another layout
 * when a height changes so that tops and offsets settle.
 */
#include "platform/ui/ScrollView.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/detail/Animator.hpp"
#include "platform/ui/detail/HostImpl.hpp"
#include "platform/ui/detail/Nodes.hpp"
#include "platform/ui/detail/ScrollNodes.hpp"

namespace ui {

namespace {
// Mixes the hashed row id into the stack's identity, so a row keeps the same persistent identity,
// and therefore its stored state, across rebuilds while its id and stack are unchanged; the same
// id in two stacks gets two different identities.
std::uint64_t rowIdentity(std::uint64_t parent, const std::string& id) {
    std::uint64_t h = std::hash<std::string>{}(id);
    return (parent ^ (h + 0x9e3779b97f4a7c15ULL + (parent << 6) + (parent >> 2))) *
           0xff51afd7ed558ccdULL;
}
}  // namespace

// Expired views are dropped first, then the state is added only once, so registering the same
// ScrollState on every layout pass leaves a single entry and the order of live views is preserved.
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
    // Zero when the content fits: content 300 in a viewport of 500 gives 0, while content 800
    // gives 300.
    return std::max(0.0, state_->contentHeight - state_->viewport);
}

void ScrollViewNode::setOffset(double offset) {
    // maxOffset is never negative, so the clamp bounds are always ordered.
    state_->offset = std::clamp(offset, 0.0, maxOffset());
}

void ScrollViewNode::scrollBy(double delta) {
    setOffset(state_->offset + delta);
}

QSizeF ScrollViewNode::sizeThatFits(const Proposal& p) {
    // A fully specified proposal is taken as is; otherwise the content is measured at the proposed
    // width with unbounded height, and that fills in the missing dimension.
    if (p.width && p.height)
        return {*p.width, *p.height};
    QSizeF content = children()[0]->measure({p.width, std::nullopt});
    return {p.width.value_or(content.width()), p.height.value_or(content.height())};
}

// Turns a pending scrollTo into an offset; an id that can't be located yet leaves the request
// pending without using up a pass.
void ScrollViewNode::aimAtPending() {
    auto& targets = env_.scrollTargets;
    if (!targets || !targets->pending)
        return;
    auto place = locateRow(*children()[0], targets->pending->id);
    if (!place)
        return;
    double target = place->top;
    auto anchor = targets->pending->anchor;
    if (anchor) {
        // Lines up the anchor's fraction of the row with the same fraction of the viewport: row
        // top 1000, height 40, anchor y 0.5 and viewport 400 give 1000 + 20 - 200 = 820, which
        // centres the row.
        target = place->top + anchor->y * place->height - anchor->y * state_->viewport;
    } else if (place->top >= state_->offset &&
               place->top + place->height <= state_->offset + state_->viewport) {
        target = state_->offset;  // already fully shown
    } else if (place->top > state_->offset) {
        // A row below the visible range scrolls just far enough to show its bottom; a row above or
        // partly above keeps target = its top.
        target = place->top + place->height - state_->viewport;
    }
    setOffset(target);
    state_->animateNext = targets->pending->animated;
    // The request is kept for settlePasses layouts, each asking for another layout, so the target
    // is recomputed once lazily built rows have been measured and the estimated tops have been
    // replaced.
    if (--targets->pending->settlePasses <= 0) {
        targets->pending.reset();
    } else if (env_.host) {
        env_.host->setNeedsLayout();
    }
}

void ScrollViewNode::placeChildren() {
    if (env_.host) {
        // State is fetched by identity on every pass, so the offset and content height survive the
        // node being rebuilt.
        state_ = env_.host->impl().persistent<ScrollState>(identity_);
        if (env_.scrollTargets)
            env_.scrollTargets->add(state_);
    }
    Node& content = *children()[0];
    QSizeF size = content.measure({frame_.width(), std::nullopt});
    state_->contentHeight = size.height();
    state_->viewport = frame_.height();
    // Re-clamps against the new content and viewport sizes; this is also where an offset from
    // ScrollProxy::setOffset, which clamps only at zero, gets its upper bound.
    setOffset(state_->offset);
    aimAtPending();
    // shown is the offset actually drawn; it trails offset while an animation runs, and it
    // positions both the content and the indicator.
    state_->shown = state_->offset;
    if (Animator* animator = animatorOf(env_)) {
        auto animation = animator->animationFor(env_);
        // An animated scrollTo forces a default animation even when the environment supplies none.
        if (state_->animateNext && !animation)
            animation = Animation();
        state_->shown =
            animator->value(identity_, MotionSlot::scroll, state_->offset, animation);
    }
    state_->animateNext = false;
    content.place(
        QRectF(frame_.left(), frame_.top() - state_->shown, frame_.width(), size.height()));
    // Rows measured while placing may change the content height.
    QSizeF after = content.measure({frame_.width(), std::nullopt});
    // Lazy stacks measure rows as they place them, so the content height can change here; the new
    // height is stored and another layout re-clamps the offset.
    if (after.height() != size.height()) {
        state_->contentHeight = after.height();
        if (env_.host)
            env_.host->setNeedsLayout();
    }
    // The offset is reported only when it differs from the last reported value, and the callback
    // is deferred until after layout.
    if (state_->reported != state_->offset && env_.host) {
        state_->reported = state_->offset;
        if (options_.onOffsetChange) {
            auto callback = options_.onOffsetChange;
            double offset = state_->offset;
            env_.host->impl().afterLayout([callback, offset] { callback(offset); });
        }
    }
}

void ScrollViewNode::draw(QPainter& painter) {
    painter.save();
    painter.setClipRect(frame_, Qt::IntersectClip);
    Node::draw(painter);
    // The half-pixel margin keeps sub-pixel overflow from showing an indicator.
    if (options_.showsIndicators && state_->contentHeight > state_->viewport + 0.5 &&
        state_->viewport > 0) {
        double ratio = state_->viewport / state_->contentHeight;
        double length = std::max(36.0, state_->viewport * ratio);
        double travel = state_->viewport - length;
        // Viewport 400 and content 1600 give ratio 0.25, length 100 and travel 300; shown 600 of a
        // maximum of 1200 puts the bar 150 below the top.
        double position = maxOffset() > 0 ? std::clamp(state_->shown / maxOffset(), 0.0, 1.0) : 0;
        QRectF bar(frame_.right() - 5, frame_.top() + travel * position, 3, length);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 70));
        painter.drawRoundedRect(bar, 1.5, 1.5);
    }
    painter.restore();
}

// Returns the row's top relative to the content's top. Children are pushed in reverse so that they
// are visited in order. A lazy stack that doesn't know the id is not descended into, since its
// children are only the rows currently built.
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
    // Empty content becomes an EmptyNode, so children()[0] always exists.
    auto node = content.empty() ? std::make_shared<EmptyNode>() : content.shared();
    return Element(std::make_shared<ScrollViewNode>(node, std::move(options)));
}

// --- LazyVStack

void LazyStackNode::onPrepare() {
    // Fetches every row id up front and clears the id index, so locate rebuilds it for these ids.
    ids_.clear();
    ids_.reserve(count_);
    indexOf_.clear();
    for (std::size_t i = 0; i < count_; ++i)
        ids_.push_back(idAt_(i));
    known_ =
        env_.host ? env_.host->impl().persistent<Heights>(identity_) : std::make_shared<Heights>();
    heights_.assign(count_, -1);
    double sum = 0;
    std::size_t counted = 0;
    // Heights measured in earlier builds are reused by id. Unmeasured rows take the mean of the
    // known ones, so known heights of 40 and 60 give an estimate of 50.
    for (std::size_t i = 0; i < count_; ++i) {
        auto it = known_->byId.find(ids_[i]);
        if (it != known_->byId.end()) {
            heights_[i] = it->second;
            sum += it->second;
            ++counted;
        }
    }
    if (counted)
        estimate_ = sum / double(counted);
    computeTops();
    // Rows are built when placed; nothing to prepare yet.
}

void LazyStackNode::computeTops() {
    // tops_ has count_ + 1 entries, and the last is the total height. Spacing goes only between
    // rows: heights 40, unknown (estimate 50) and 30 with spacing 8 give tops 0, 48, 106 and a
    // total of 136.
    tops_.resize(count_ + 1);
    double y = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        tops_[i] = y;
        y += (heights_[i] >= 0 ? heights_[i] : estimate_) + (i + 1 < count_ ? spacing() : 0);
    }
    tops_[count_] = y;
}

QSizeF LazyStackNode::sizeThatFits(const Proposal& p) {
    if (env_.host)
        env_.host->impl().persistent<Heights>(identity_);  // keep the heights alive
    width_ = p.width;
    // The reported height covers every row, measured or estimated, not just the built ones; before
    // onPrepare has run it is 0.
    return {p.width.value_or(0), tops_.empty() ? 0 : tops_[count_]};
}

// The index is made on the first look-up: the stack is rebuilt with every change of its rows, and
// most builds are never asked for a row by id.
std::optional<RowPlace> LazyStackNode::locate(const std::string& id) {
    if (indexOf_.empty()) {
        indexOf_.reserve(ids_.size());
        for (std::size_t i = 0; i < ids_.size(); ++i)
            indexOf_.emplace(ids_[i], i);
    }
    auto it = indexOf_.find(id);
    if (it == indexOf_.end())
        return std::nullopt;
    std::size_t i = it->second;
    // An unmeasured row reports the estimate, so a target can be aimed at before its row is built.
    double height = heights_[i] >= 0 ? heights_[i] : estimate_;
    return RowPlace{tops_[i], height};
}

QRectF LazyStackNode::viewport() const {
    // The nearest enclosing scroll view's frame decides which rows get built; with none, the layer
    // rect is used.
    for (Node* up = parent(); up; up = up->parent())
        if (dynamic_cast<ScrollViewNode*>(up))
            return up->frame();
    return env_.layerRect;
}

std::shared_ptr<Node> LazyStackNode::row(std::size_t index) {
    const std::string& id = ids_[index];
    // Rows are cached by id, so a row that stays on screen keeps its node and its state.
    auto it = built_.find(id);
    if (it != built_.end())
        return it->second;
    Element made = rowAt_(index);
    auto node = made.empty() ? std::shared_ptr<Node>(std::make_shared<EmptyNode>()) : made.shared();
    node->prepare(env_, rowIdentity(identity_, id));
    built_.emplace(id, node);
    return node;
}

void LazyStackNode::placeChildren() {
    QRectF view = viewport();
    const double overscan = 80;
    // Range in stack coordinates with 80 of overscan: frame top 100 and a view from 0 to 500 give
    // from -180 and to 480.
    double from = view.top() - frame_.top() - overscan;
    double to = view.bottom() - frame_.top() + overscan;
    auto first =
        std::size_t(std::upper_bound(tops_.begin(), tops_.begin() + count_, from) - tops_.begin());
    // upper_bound finds the first row starting after `from`; stepping back one includes the row
    // that straddles it.
    if (first > 0)
        --first;
    std::vector<std::size_t> visible;
    for (std::size_t i = first; i < count_ && tops_[i] < to; ++i)
        visible.push_back(i);

    Proposal rowProposal{frame_.width(), std::nullopt};
    bool changed = false;
    std::unordered_map<std::string, std::shared_ptr<Node>> keep;
    for (std::size_t i : visible) {
        auto node = row(i);
        keep.emplace(ids_[i], node);
        double height = node->measure(rowProposal).height();
        // A running sum and count keep the estimate the mean of measured rows; a re-measured row
        // replaces its old contribution rather than adding a second one.
        if (heights_[i] != height) {
            if (heights_[i] < 0) {
                ++knownCount_;
                knownSum_ += height;
            } else {
                knownSum_ += height - heights_[i];
            }
            estimate_ = knownSum_ / double(knownCount_);
            heights_[i] = height;
            known_->byId[ids_[i]] = height;
            changed = true;
        }
    }
    // Only this pass's visible rows survive, so rows that scroll out are released and rebuilt when
    // they return.
    built_ = std::move(keep);
    // The visible range was chosen from the old tops, so another layout is requested to choose it
    // again; rows are still placed at the recomputed tops below.
    if (changed) {
        computeTops();
        if (env_.host)
            env_.host->setNeedsLayout();
    }
    clearChildren();
    for (std::size_t i : visible) {
        auto node = built_[ids_[i]];
        addChild(node);
        QSizeF size = node->measure(rowProposal);
        QRectF slot(frame_.left(), frame_.top() + tops_[i], frame_.width(), size.height());
        node->place(aligned(size, slot, {options_.alignment.h, VAlign::top}));
    }
}

Element LazyVStack(StackOptions options, std::size_t count,
                   std::function<std::string(std::size_t)> idAt,
                   std::function<Element(std::size_t)> rowAt) {
    return Element(
        std::make_shared<LazyStackNode>(options, count, std::move(idAt), std::move(rowAt)));
}

// --- scroll view lookup

void ScrollLookupNode::placeChildren() {
    // Reset first so that a node with no enclosing scroll view, or no host, exposes no state.
    state_.reset();
    for (Node* up = parent(); up; up = up->parent())
        if (auto* scroll = dynamic_cast<ScrollViewNode*>(up)) {
            state_ =
                env_.host ? env_.host->impl().persistent<ScrollState>(scroll->identity()) : nullptr;
            break;
        }
    Node::placeChildren();
}

Element Element::onScrollViewFound(std::function<void(const ScrollProxy&)> found) const {
    // Missing content becomes an EmptyNode so the lookup node always has a child.
    auto child = shared() ? shared() : std::shared_ptr<Node>(std::make_shared<EmptyNode>());
    return Element(std::make_shared<ScrollLookupNode>(child, std::move(found)));
}

// --- ScrollReader and its proxy

void ScrollReaderNode::onPrepare() {
    // The targets persist under this reader's identity, so a proxy captured by the content keeps
    // the same pending request and view list across rebuilds.
    auto targets = env_.host ? env_.host->impl().persistent<ScrollTargets>(identity_)
                             : std::make_shared<ScrollTargets>();
    clearChildren();
    Element content = content_(ScrollProxy(targets));
    addChild(content.empty() ? std::make_shared<EmptyNode>() : content.shared());
    Env inner = env_;
    // The content is rebuilt on every prepare and gets an environment carrying the targets down to
    // scroll views inside it.
    inner.scrollTargets = targets;
    children()[0]->prepare(inner, childIdentity(*children()[0], 0));
}

Element ScrollReader(std::function<Element(const ScrollProxy&)> content) {
    auto node = std::make_shared<ScrollReaderNode>(std::move(content));
    // Placement passes straight through to the content.
    return Element(node);
}

void ScrollProxy::scrollTo(const std::string& id, std::optional<UnitPoint> anchor,
                           bool animated) const {
    if (!targets_)
        return;
    // A new request replaces any earlier pending one.
    targets_->pending = ScrollTargets::Pending{id, anchor, animated};
    requestLayout();
}

double ScrollProxy::offset() const {
    if (!targets_)
        return 0;
    // Reads the first view still alive, or 0 when there is none.
    for (auto& view : targets_->views)
        if (auto state = view.lock())
            return state->offset;
    return 0;
}

void ScrollProxy::setOffset(double offset) const {
    if (!targets_)
        return;
    // Only the first live view is moved; the upper bound is applied when that view next lays out.
    for (auto& view : targets_->views)
        if (auto state = view.lock()) {
            state->offset = std::max(0.0, offset);
            break;
        }
    requestLayout();
}

}  // namespace ui
