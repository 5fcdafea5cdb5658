// The lazy stack a scroll view's rows live in: only the rows near the viewport are built; the
// others are placed from their kept or estimated heights.

#include <algorithm>
#include <cmath>

#include "platform/ui/core/HostServices.hpp"
#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/detail/Animator.hpp"
#include "platform/ui/layout/ScrollNodes.hpp"

namespace ui {

namespace {
// Rows are built this far beyond the viewport, and kept built (warm) while within a screen of it.
const double buildMargin = 80;

std::shared_ptr<Node> emptyIfNone(const Element& made) {
    return made.empty() ? std::shared_ptr<Node>(std::make_shared<EmptyNode>()) : made.shared();
}
}  // namespace

std::uint64_t LazyStackNode::revision(std::size_t index) const {
    return revisionAt_ ? revisionAt_(index) : ownRevision_;
}

void LazyStackNode::onPrepare() {
    // Kept rows live in host memory under this stack's identity, so heights and built rows outlive
    // a rebuild of the stack; without a host a fresh Memory is made at every preparation and
    // nothing carries over.
    memory_ = env_.host ? env_.host->persistent<Memory>(identity_) : std::make_shared<Memory>();
    // Without revisions a row's content is only known to be the same within one evaluation of
    // the owner: such rows are built again for a new one (their heights serve as estimates).
    if (!revisionAt_)
        ownRevision_ = ++memory_->unversioned;
    // With an id function every id is asked for again here, once per row, inside the owner's
    // evaluation; with borrowed ids ids_ already holds the list.
    if (idAt_) {
        std::vector<std::string> ids;
        ids.reserve(count_);
        for (std::size_t i = 0; i < count_; ++i)
            ids.push_back(owner_.run([&] { return idAt_(i); }));
        ids_ = std::make_shared<const RowIds>(std::move(ids));
    }
    recallHeights();
    // The estimate becomes the mean of the recalled heights, for example 40, 50 and 90 give 60;
    // when nothing was recalled the previous estimate stays (60 at first).
    if (knownCount_)
        estimate_ = knownSum_ / double(knownCount_);
    computeTops();
    placed_.clear();
    clearChildren();
}

// The heights kept for rows whose revision is unchanged. With borrowed ids (whose look-up
// outlives this build) only the kept rows are looked up, not every row.
void LazyStackNode::recallHeights() {
    // -1 marks a height as unknown; computeTops and placement then use the estimate for that row.
    heights_.assign(count_, -1);
    knownSum_ = 0;
    knownCount_ = 0;
    auto recall = [&](std::size_t i, const KeptRow& kept) {
        // Without a revision function a kept height is recalled whatever its revision, so it
        // serves as an estimate; with one, a stale revision drops it.
        if (kept.height < 0 || (revisionAt_ && kept.revision != revision(i)))
            return;
        heights_[i] = kept.height;
        knownSum_ += kept.height;
        ++knownCount_;
    };
    // Walking the kept rows and finding each id is cheaper than looking up every row when fewer
    // rows are kept than there are rows.
    if (!idAt_ && memory_->rows.size() < count_) {
        for (const auto& [id, kept] : memory_->rows) {
            std::optional<std::size_t> i = ids_->find(id);
            if (i && *i < count_)
                recall(*i, kept);
        }
        return;
    }
    for (std::size_t i = 0; i < count_; ++i) {
        auto it = memory_->rows.find(idOf(i));
        if (it != memory_->rows.end())
            recall(i, it->second);
    }
}

void LazyStackNode::computeTops() {
    // tops_ has one more entry than rows: the last is the stack's full height.
    tops_.resize(count_ + 1);
    double y = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        tops_[i] = y;
        // Spacing only goes between rows. Example: heights 40 and unknown (estimate 60), spacing
        // 8: tops 0 and 48, total 108.
        y += (heights_[i] >= 0 ? heights_[i] : estimate_) + (i + 1 < count_ ? spacing() : 0);
    }
    tops_[count_] = y;
}

QSizeF LazyStackNode::sizeThatFits(const Proposal& p) {
    if (env_.host)
        env_.host->persistent<Memory>(identity_);  // keep the rows alive
    width_ = p.width;
    // The height comes from tops computed at preparation, partly from estimates, so it can change
    // once rows are measured.
    return {p.width.value_or(0), tops_.empty() ? 0 : tops_[count_]};
}

std::size_t LazyStackNode::builtRows() const {
    return placed_.size();
}

std::optional<RowPlace> LazyStackNode::locate(const std::string& id) {
    std::optional<std::size_t> found = ids_ ? ids_->find(id) : std::nullopt;
    if (!found || *found >= count_)
        return std::nullopt;
    std::size_t i = *found;
    double height = heights_[i] >= 0 ? heights_[i] : estimate_;
    return RowPlace{tops_[i], height};
}

std::optional<RowPlace> LazyStackNode::locateMeasured(const std::string& id, std::size_t hint) {
    std::optional<std::size_t> found;
    // The hint is checked against both count_ and the borrowed list's size, since the list may
    // have shrunk since the rows were counted.
    if (ids_ && hint < count_ && hint < ids_->size() && (*ids_)[hint] == id)
        found = hint;
    else if (auto at = ids_ ? ids_->find(id) : std::nullopt; at && *at < count_)
        found = at;
    if (!found)
        return std::nullopt;
    std::size_t i = *found;
    // Only a row still on its estimate is built and measured, and only once sizeThatFits has given
    // a width; the built node stays in memory, so the row stays built.
    if (heights_[i] < 0 && width_) {
        auto node = row(i);
        setHeight(i, measureRow(i, *node, *width_));
        // Tops below the row move with its new height, so they are recomputed before the place is
        // returned and the change is reported.
        computeTops();
        contentChanged();
    }
    return RowPlace{tops_[i], heights_[i] >= 0 ? heights_[i] : estimate_, i};
}

std::optional<ScrollAnchor> LazyStackNode::rowAt(double y) const {
    if (count_ == 0 || y < 0 || !ids_ || tops_.size() < count_)
        return std::nullopt;
    // upper_bound finds the first row starting below y; the row before it covers y. Example: tops
    // 0 and 48, y 50: row 1, delta 2. As tops_[0] is 0 and y is not negative, i never wraps below
    // zero.
    auto after = std::upper_bound(tops_.begin(), tops_.begin() + count_, y);
    std::size_t i = std::size_t(after - tops_.begin()) - 1;
    return ScrollAnchor{(*ids_)[i], i, y - tops_[i]};
}

QRectF LazyStackNode::viewport() const {
    // The nearest enclosing scroll view's frame is the viewport; with none, the layer's rect is.
    for (Node* up = parent(); up; up = up->parent())
        if (dynamic_cast<ScrollViewNode*>(up))
            return up->frame();
    return env_.layerRect;
}

// The row kept for this id and revision, or a new one.
std::shared_ptr<Node> LazyStackNode::row(std::size_t index) {
    // operator[] adds an empty entry for an id not kept yet, which the next check then builds.
    KeptRow& kept = memory_->rows[idOf(index)];
    std::uint64_t current = revision(index);
    // A row is rebuilt when it was let go or its revision changed; only a revision change drops
    // the kept height, so a row rebuilt after leaving the warm zone keeps its height.
    if (!kept.node || kept.revision != current) {
        kept.node = emptyIfNone(owner_.run([&] { return rowAt_(index); }));
        if (kept.revision != current)
            kept.height = -1;
        kept.revision = current;
    }
    // The row's identity mixes in its id, not its index, so its persistent state follows the row
    // when rows move.
    kept.node->prepare(env_, mixIdentity(identity_, idOf(index)));
    return kept.node;
}

// A row's height at `width`: the kept one when its revision was measured at that width.
double LazyStackNode::measureRow(std::size_t index, Node& node, double width) {
    KeptRow& kept = memory_->rows[idOf(index)];
    // A height measured at another width is measured again; row() sets the height to -1 on a new
    // revision, so that forces a measurement too.
    if (kept.height >= 0 && kept.width == width)
        return kept.height;
    countRowMeasurement();
    kept.width = width;
    kept.height = node.measure({width, std::nullopt}).height();
    return kept.height;
}

void LazyStackNode::setHeight(std::size_t index, double height) {
    // The estimate is a running mean of known heights. Example: two known rows summing 100, a new
    // row of 80 gives 180 / 3 = 60; changing that 80 to 20 then gives 120 / 3 = 40.
    if (heights_[index] == height)
        return;
    if (heights_[index] < 0) {
        ++knownCount_;
        knownSum_ += height;
    } else {
        knownSum_ += height - heights_[index];
    }
    estimate_ = knownSum_ / double(knownCount_);
    heights_[index] = height;
}

void LazyStackNode::childContentChanged(Node& child) {
    // placed_ and children() are in the same order, so position k maps a child back to its row.
    for (std::size_t k = 0; k < placed_.size() && k < children().size(); ++k)
        if (children()[k].get() == &child) {
            auto it = memory_->rows.find(idOf(placed_[k]));
            if (it != memory_->rows.end())
                it->second.height = -1;
            if (env_.host)
                env_.host->setNeedsLayout();
            return;
        }
}

void LazyStackNode::placeChildren() {
    QRectF view = viewport();
    // Example: a viewport 600 high gives a warm margin of 600; rows touching 80 beyond it are
    // built, and rows already built stay while they start within 600 beyond it.
    double warmMargin = std::max(buildMargin, view.height());
    // from and to are the viewport's edges measured from the stack's top.
    double from = view.top() - frame_.top();
    double to = view.bottom() - frame_.top();
    auto indexAt = [&](double y) {
        auto i =
            std::size_t(std::upper_bound(tops_.begin(), tops_.begin() + count_, y) - tops_.begin());
        return i > 0 ? i - 1 : 0;
    };
    // New rows are built near the viewport; rows already built stay while within the warm zone.
    std::vector<std::size_t> shown;
    for (std::size_t i = indexAt(from - warmMargin); i < count_ && tops_[i] < to + warmMargin;
         ++i) {
        double bottom = tops_[i] + (heights_[i] >= 0 ? heights_[i] : estimate_);
        bool near = bottom > from - buildMargin && tops_[i] < to + buildMargin;
        auto kept = memory_->rows.find(idOf(i));
        // A kept node counts as built only for the current revision; a stale one is rebuilt only
        // if near.
        bool built = kept != memory_->rows.end() && kept->second.node &&
                     kept->second.revision == revision(i);
        if (near || built)
            shown.push_back(i);
    }
    // Rows that left the warm zone are let go (their heights stay).
    std::unordered_map<std::string, bool> keep;
    for (std::size_t i : shown)
        keep.emplace(idOf(i), true);
    // Kept nodes outside the shown set are released here, while their heights stay in memory.
    for (auto& [id, kept] : memory_->rows)
        if (kept.node && !keep.count(id))
            kept.node.reset();

    double width = frame_.width();
    bool changed = false;
    std::vector<std::shared_ptr<Node>> nodes;
    nodes.reserve(shown.size());
    for (std::size_t i : shown) {
        auto node = row(i);
        double height = measureRow(i, *node, width);
        if (heights_[i] != height) {
            setHeight(i, height);
            changed = true;
        }
        nodes.push_back(std::move(node));
    }
    // Measured heights shifted rows, so tops are recomputed before placing and another layout is
    // asked for, since the scroll view sized the content from the old total.
    if (changed) {
        computeTops();
        contentChanged();
        if (env_.host)
            env_.host->setNeedsLayout();
    }
    clearChildren();
    placed_ = shown;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        std::size_t i = shown[k];
        addChild(nodes[k]);
        QSizeF size = nodes[k]->measure({width, std::nullopt});
        // Each row is placed at its top from the freshly computed tops and at its own measured
        // height, aligned horizontally by the stack's options.
        QRectF slot(frame_.left(), frame_.top() + tops_[i], width, size.height());
        nodes[k]->place(aligned(size, slot, {options_.alignment.h, VAlign::top}));
    }
}

// Warm rows off the viewport are laid out but not drawn.
void LazyStackNode::draw(QPainter& painter) {
    QRectF view = viewport();
    // Warm rows keep their frames off screen; only those meeting the viewport paint.
    for (const auto& child : children())
        if (child->frame().intersects(view))
            child->paint(painter);
}

Element LazyVStack(StackOptions options, std::size_t count,
                   std::function<std::string(std::size_t)> idAt,
                   std::function<Element(std::size_t)> rowAt) {
    // Without a revision function every new evaluation of the owner counts as a new revision, so
    // built rows are rebuilt, keeping their heights only as estimates.
    return Element(std::make_shared<LazyStackNode>(options, count, std::move(idAt), nullptr,
                                                   std::move(rowAt)));
}

Element LazyVStack(StackOptions options, std::shared_ptr<const RowIds> ids,
                   std::function<std::uint64_t(std::size_t)> revisionAt,
                   std::function<Element(std::size_t)> rowAt) {
    return Element(std::make_shared<LazyStackNode>(options, std::move(ids), std::move(revisionAt),
                                                   std::move(rowAt)));
}

Element LazyVStack(StackOptions options, std::size_t count,
                   std::function<std::string(std::size_t)> idAt,
                   std::function<std::uint64_t(std::size_t)> revisionAt,
                   std::function<Element(std::size_t)> rowAt) {
    return Element(std::make_shared<LazyStackNode>(options, count, std::move(idAt),
                                                   std::move(revisionAt), std::move(rowAt)));
}

// --- scroll view lookup

void ScrollLookupNode::placeChildren() {
    // The state is looked up again at each placement, so a view moved under another scroll view,
    // or out of one, gets the right state or none.
    state_.reset();
    for (Node* up = parent(); up; up = up->parent())
        if (auto* scroll = dynamic_cast<ScrollViewNode*>(up)) {
            // The state is the host's persistent one for that scroll view's identity; without a
            // host none is found.
            state_ = env_.host ? env_.host->persistent<ScrollState>(scroll->identity()) : nullptr;
            break;
        }
    Node::placeChildren();
}

Element Element::onScrollViewFound(std::function<void(const ScrollProxy&)> found) const {
    // An empty element is wrapped around an EmptyNode, so the lookup node always has exactly one
    // child.
    auto child = shared() ? shared() : std::shared_ptr<Node>(std::make_shared<EmptyNode>());
    return Element(std::make_shared<ScrollLookupNode>(child, std::move(found)));
}

// --- ScrollReader and its proxy

void ScrollReaderNode::onPrepare() {
    // Targets are kept under the reader's identity, so a pending scrollTo survives the content
    // being rebuilt.
    auto targets = env_.host ? env_.host->persistent<ScrollTargets>(identity_)
                             : std::make_shared<ScrollTargets>();
    clearChildren();
    Element content = owner_.run([&] { return content_(ScrollProxy(targets)); });
    addChild(content.empty() ? std::make_shared<EmptyNode>() : content.shared());
    Env inner = env_;
    // Descendants find the targets through the environment, which is how the proxy's requests
    // reach the scroll views inside.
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
    // Only one request is pending at a time: a later scrollTo replaces an earlier one not yet
    // handled.
    targets_->pending = ScrollTargets::Pending{id, anchor, animated};
    requestLayout();
}

double ScrollProxy::offset() const {
    if (!targets_)
        return 0;
    // The offset is that of the first scroll view still alive; with none, 0.
    for (auto& view : targets_->views)
        if (auto state = view.lock())
            return state->offset;
    return 0;
}

void ScrollProxy::setOffset(double offset) const {
    if (!targets_)
        return;
    for (auto& view : targets_->views)
        if (auto state = view.lock()) {
            // Offsets below 0 are clamped; only the first live view is set, and a layout is asked
            // for even when no view is alive.
            state->offset = std::max(0.0, offset);
            break;
        }
    requestLayout();
}

}  // namespace ui
