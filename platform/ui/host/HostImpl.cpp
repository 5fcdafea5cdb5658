// The host's machinery: the hosts of the process and their scheduling, layers, passes and the
// lifecycle of what is laid out.

#include "platform/ui/host/HostImpl.hpp"

#include <algorithm>
#include <utility>

#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/host/NoticeBand.hpp"
#include "platform/ui/hosted/HostedNode.hpp"
#include "platform/ui/layout/ScrollNodes.hpp"

namespace ui {

// --- the hosts of the process and their scheduling

namespace {
// Every live HostImpl in construction order; queued updates, invalidation and endEditing all go
// through it.
std::vector<HostImpl*>& hosts() {
    static std::vector<HostImpl*> all;
    return all;
}
// One queued update task serves all hosts at a time.
bool& updateScheduled() {
    static bool scheduled = false;
    return scheduled;
}
// Views waiting for re-evaluation, shared by all hosts; each host takes its own in
// evaluatePending.
std::vector<std::weak_ptr<ViewLink>>& pendingViews() {
    static std::vector<std::weak_ptr<ViewLink>> views;
    return views;
}
// Starts at 1 and grows with each invalidate.
std::uint64_t& epoch() {
    static std::uint64_t value = 1;
    return value;
}
// Number of ancestors; a tree root has depth 0.
std::size_t depthOf(const Node& node) {
    std::size_t depth = 0;
    for (Node* up = node.parent(); up; up = up->parent())
        ++depth;
    return depth;
}
// Caps how often one layoutLayer lays a tree out again when layout itself asks for layout.
const int maxLayoutRounds = 4;
}  // namespace

void scheduleHostUpdates() {
    if (updateScheduled())
        return;
    updateScheduled() = true;
    // The flag is reset inside the task, so changes made during the updates queue a new one. The
    // list is copied because an update may add or remove hosts, and each host is checked as still
    // registered before it updates.
    foundation::MainQueue::async([] {
        updateScheduled() = false;
        auto all = hosts();
        for (HostImpl* host : all)
            if (std::find(hosts().begin(), hosts().end(), host) != hosts().end() &&
                (host->rebuildNeeded || host->evaluationNeeded || host->layoutNeeded))
                host->update();
    });
}

void invalidate() {
    ++epoch();
    for (HostImpl* host : hosts())
        host->rebuildNeeded = true;
    scheduleHostUpdates();
}

// The updates that show a withAnimation block's changes move with its animation.
void animateNextUpdate(const Animation& animation) {
    // Only hosts with work pending take the animation, and their next update consumes it.
    for (HostImpl* host : hosts())
        if (host->rebuildNeeded || host->layoutNeeded || host->evaluationNeeded)
            host->pendingAnimation = animation;
}

std::uint64_t evaluationEpoch() {
    return epoch();
}

void scheduleEvaluation(const std::weak_ptr<ViewLink>& view) {
    pendingViews().push_back(view);
    // Every host is flagged because which one embeds the view is only found in evaluatePending.
    for (HostImpl* host : hosts())
        host->evaluationNeeded = true;
    scheduleHostUpdates();
}

void requestLayout() {
    for (HostImpl* host : hosts())
        host->layoutNeeded = true;
    scheduleHostUpdates();
}

void endEditing() {
    for (HostImpl* host : hosts())
        host->endEditing();
}

// The root layer is made before the host registers, so layers[0] always exists for update.
HostImpl::HostImpl(Host& owner_, QSizeF size_, EdgeInsets safeArea_)
    : owner(owner_), size(size_), safeArea(safeArea_) {
    surface = std::make_unique<QWidget>();
    surface->setFixedSize(size.toSize());
    surface->setAttribute(Qt::WA_DontShowOnScreen, false);
    notice = std::make_unique<NoticeBand>(surface.get());
    makeLayer(Layer::Kind::root, 0);
    hosts().push_back(this);
}

HostImpl::~HostImpl() {
    // Cancels the animator's frame first, then unregisters, so no queued task reaches a host being
    // torn down.
    animator.clear();
    hosts().erase(std::remove(hosts().begin(), hosts().end(), this), hosts().end());
    touches.abandon();
    for (auto& layer : layers)
        layer->tree.reset();
    slots_.clear();  // hosted controls go before the widgets they live in
    layers.clear();
    root.reset();
    retired.clear();
}

// A new layer goes on top of the others, and a visible notice band is raised above it again. The
// returned reference stays valid because the layer lives behind a unique_ptr.
Layer& HostImpl::makeLayer(Layer::Kind kind, std::uint64_t key) {
    auto layer = std::make_unique<Layer>();
    layer->kind = kind;
    layer->key = key;
    layer->widget = std::make_unique<LayerWidget>(*this, *layer, surface.get());
    placeLayer(*layer);
    layer->widget->show();
    layer->widget->raise();
    if (notice && notice->isVisible())
        notice->raise();
    Layer& result = *layer;
    layers.push_back(std::move(layer));
    return result;
}

void HostImpl::placeLayer(Layer& layer) {
    layer.rect = QRectF(QPointF(0, 0), size);
    layer.safeArea = safeArea;
    // A sheet starts 10 points below the top inset and has no top inset of its own. With a top
    // inset of 47 and a 390 × 844 window, its rect is (0, 57, 390, 787).
    if (layer.kind == Layer::Kind::sheet) {
        double top = safeArea.top + 10;
        layer.rect = QRectF(0, top, size.width(), size.height() - top);
        layer.safeArea = {0, safeArea.leading, safeArea.bottom, safeArea.trailing};
    }
    // The widget always covers the whole surface, whatever the layer's rect.
    if (layer.widget)
        layer.widget->setGeometry(QRect(QPoint(0, 0), size.toSize()));
}

// The content lays out to the new size at the next update; every layer follows it.
void HostImpl::resize(QSizeF newSize) {
    if (newSize == size)
        return;
    size = newSize;
    surface->setFixedSize(size.toSize());
    for (auto& layer : layers)
        placeLayer(*layer);
    rebuildNeeded = true;  // environment values (the layer's bounds) reach the tree at build
    scheduleHostUpdates();
}

Env HostImpl::rootEnv(Layer& layer) {
    Env env;
    env.host = this;
    env.layer = &layer;
    env.layerRect = layer.rect;
    env.safeArea = layer.safeArea;
    return env;
}

void HostImpl::setNeedsLayout() {
    layoutNeeded = true;
    // During an update no new task is queued: the round loop in layoutLayer sees the flag instead.
    if (!updating_)
        scheduleHostUpdates();
}

void HostImpl::buildRoot() {
    // The root view's tree always lives in layers[0]; an empty body becomes an EmptyNode.
    Layer& base = *layers[0];
    Element body = root ? Element(*root) : Element();
    base.tree = body.empty() ? std::make_shared<EmptyNode>() : body.shared();
    base.tree->prepare(rootEnv(base), mixIdentity(0, std::string("root")));
}

// Evaluates again, in place, the views of this host that asked for it: outermost first, as an
// outer view's evaluation may evaluate (or drop) the views inside it.
bool HostImpl::evaluatePending() {
    // The flag is cleared first. Views of other hosts stay pending for them, while dead links and
    // views off screen leave the list.
    evaluationNeeded = false;
    std::vector<std::pair<std::size_t, std::shared_ptr<ViewLink>>> mine;
    auto& pending = pendingViews();
    std::vector<std::weak_ptr<ViewLink>> others;
    for (auto& entry : pending) {
        auto link = entry.lock();
        if (!link || !link->view || !link->view->needsBody())
            continue;
        EmbedNode* embed = link->view->embedNode();
        if (!embed) {
            continue;  // off screen: evaluated when it is embedded again
        }
        if (embed->env().host != this) {
            others.push_back(entry);
            continue;
        }
        mine.emplace_back(depthOf(*embed), std::move(link));
    }
    pending = std::move(others);
    // A stable sort keeps request order among views at the same depth.
    std::stable_sort(mine.begin(), mine.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    bool evaluated = false;
    for (auto& [depth, link] : mine) {
        View* view = link->view;
        // Checked again because evaluating an outer view may already have evaluated or detached
        // this one.
        if (!view || !view->needsBody() || !view->embedNode())
            continue;
        view->embedNode()->reevaluate();
        evaluated = true;
    }
    return evaluated;
}

void HostImpl::layoutLayer(Layer& layer) {
    if (!layer.tree)
        return;
    const EdgeInsets& safe = layer.safeArea;
    QRectF area = layer.rect.adjusted(safe.leading, safe.top, -safe.trailing, -safe.bottom);
    // Alerts and menus lay out over the whole layer, ignoring the safe area.
    if (layer.kind == Layer::Kind::alert || layer.kind == Layer::Kind::menu)
        area = layer.rect;
    // When measure or place asks for layout again, the tree is laid out again, up to
    // maxLayoutRounds times. The flag is then cleared whatever remains.
    for (int round = 0; round < maxLayoutRounds; ++round) {
        layoutNeeded = false;
        beginLayoutPass();
        QSizeF chosen = layer.tree->measure(Proposal::of(area.size()));
        layer.tree->place(aligned(chosen, area, Alignment::center));
        if (!layoutNeeded)
            break;
    }
    layoutNeeded = false;
}

namespace {
// What one pass over the laid-out trees finds: views on screen, lifecycle actions, value-change
// watchers and rows looking for their scroll view.
class LifecycleWalk : public TreeVisitor {
  public:
    LifecycleWalk(std::uint64_t pass,
                  const std::unordered_map<std::uint64_t, std::function<void()>>& appeared,
                  const std::unordered_map<std::uint64_t, bool>& lookedUp)
        : pass_(pass), appeared_(appeared), lookedUpBefore_(lookedUp) {}

    void visit(EmbedNode& embed) override {
        // Stamps each embedded view with this pass; runLifecycle's prune uses the stamp.
        if (View* view = embed.view())
            view->markOnScreen(pass_);
    }
    void visit(ScrollLookupNode& lookup) override {
        if (!lookup.scrollState())
            return;
        lookedUp[lookup.identity()] = true;
        // The found callback is queued only in the first pass a lookup is seen with a scroll
        // state.
        if (!lookedUpBefore_.count(lookup.identity()) && lookup.found()) {
            auto targets = std::make_shared<ScrollTargets>();
            targets->add(lookup.scrollState());
            auto found = lookup.found();
            actions.push_back([found, targets] { found(ScrollProxy(targets)); });
        }
    }
    void visit(LifecycleNode& lifecycle) override {
        if (lifecycle.appear || lifecycle.disappear) {
            std::uint64_t id = lifecycle.identity();
            // Records the disappear action so the next pass can tell who left; appear runs only
            // for identities absent from the previous pass.
            now[id] = lifecycle.disappear;
            if (!appeared_.count(id) && lifecycle.appear)
                actions.push_back(lifecycle.appear);
        }
        if (lifecycle.change)
            changes.push_back({lifecycle.identity(), &lifecycle});
    }

    std::unordered_map<std::uint64_t, std::function<void()>> now;
    std::vector<std::function<void()>> actions;
    std::vector<std::pair<std::uint64_t, const LifecycleNode*>> changes;
    std::unordered_map<std::uint64_t, bool> lookedUp;

  private:
    std::uint64_t pass_;
    const std::unordered_map<std::uint64_t, std::function<void()>>& appeared_;
    const std::unordered_map<std::uint64_t, bool>& lookedUpBefore_;
};
}  // namespace

// Compares this walk with the last one. Identities present before but not now run their disappear
// actions. Change watchers fire only when a value of the same type was stored and differs, so 1
// then 2 calls the action with 2, while a first sighting only records. Disappear actions run
// before views are pruned; appear, change and lookup actions run after it.
void HostImpl::runLifecycle() {
    LifecycleWalk walk(pass, appeared_, lookedUp_);
    for (auto& layer : layers)
        if (layer->tree)
            layer->tree->walk(walk);
    auto& now = walk.now;
    auto& actions = walk.actions;
    auto& changes = walk.changes;
    auto& lookedUp = walk.lookedUp;
    std::vector<std::function<void()>> disappearing;
    for (auto& [id, disappear] : appeared_)
        if (!now.count(id) && disappear)
            disappearing.push_back(disappear);
    appeared_ = std::move(now);
    lookedUp_ = std::move(lookedUp);

    std::unordered_map<std::uint64_t, std::any> values;
    for (auto& [id, node] : changes) {
        const auto& change = *node->change;
        auto it = changeValues_.find(id);
        bool differs = it != changeValues_.end() && it->second.type() == change.value.type() &&
                       !change.equal(it->second, change.value);
        if (differs) {
            auto action = change.action;
            auto value = change.value;
            actions.push_back([action, value] { action(value); });
        }
        values[id] = change.value;
    }
    changeValues_ = std::move(values);

    // Disappearing elements may belong to view objects about to be dropped: run them first.
    for (auto& action : disappearing)
        action();
    if (root) {
        root->markOnScreen(pass);
        root->pruneChildren(pass);
    }
    for (auto& action : actions)
        action();
}

void HostImpl::repaint() {
    for (auto& layer : layers)
        layer->widget->update();
}

// The order matters. The pass number goes up and the animator takes the pending withAnimation. A
// rebuild happens when flagged or when there is no tree. Moving nodes drop their sizes before
// layout, and endUpdate runs after all layers are laid out, so it keeps only tracks touched in
// this pass.
void HostImpl::update() {
    // An update run directly (tests, first show) also stands for a queued one that may have been
    // discarded: let the next change queue again.
    updateScheduled() = false;
    // A nested call only asks for layout again; the running update's round loop picks it up.
    if (updating_) {
        layoutNeeded = true;
        return;
    }
    updating_ = true;
    ++pass;
    animator.beginUpdate(pass, std::exchange(pendingAnimation, std::nullopt));
    bool rebuild = rebuildNeeded || !layers[0]->tree;
    rebuildNeeded = false;
    if (rebuild)
        buildRoot();
    // The generation goes up only when something was re-evaluated or rebuilt.
    if (evaluatePending() || rebuild)
        ++generation_;
    animator.dropSizesOfMovingNodes();
    layoutLayer(*layers[0]);
    syncPresentations();
    animator.endUpdate(layers);
    // Per-identity state of nodes no longer laid out goes (hosted controls included).
    for (auto it = slots_.begin(); it != slots_.end();)
        it = it->second.pass == pass ? std::next(it) : slots_.erase(it);
    removed_.clear();
    // Cleared before the lifecycle actions run, so layout they request queues a new update.
    updating_ = false;
    // Moved out first, so actions queued from here on wait for the next update.
    auto pending = std::move(afterLayout_);
    afterLayout_.clear();
    runLifecycle();
    for (auto& action : pending)
        action();
    // Retired roots go only after the lifecycle has run their disappear actions.
    retired.clear();
    repaint();
}

}  // namespace ui
