/*
 * Runs every UI host of the process. Each HostImpl owns a surface widget holding a stack of
 * layers: the root first, then sheets, covers, alerts and an open menu. A LayerWidget paints each
 * layer. Changes set rebuildNeeded or layoutNeeded, and scheduleHostUpdates folds them into one
 * main-queue task. update rebuilds the root tree when needed, lays it out, matches the
 * presentation layers to the tree, drops per-identity slots that went unused, then runs lifecycle
 * and after-layout actions and repaints. Pointer and wheel input goes to the topmost layer, and
 * refreshTouch finds a touch's nodes again after a rebuild. Host is the public face over HostImpl.
 */
#include "platform/ui/Host.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Spacer.hpp"
#include "platform/ui/Stack.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/detail/HostImpl.hpp"
#include "platform/ui/detail/Hosted.hpp"
#include "platform/ui/detail/Nodes.hpp"
#include "platform/ui/detail/ScrollNodes.hpp"

namespace ui {

// --- the hosts of the process and their scheduling

namespace {
// Each HostImpl adds itself to this registry when constructed and removes itself when destroyed,
// so the global invalidation calls reach only live hosts.
std::vector<HostImpl*>& hosts() {
    static std::vector<HostImpl*> all;
    return all;
}
// The host that the free function presentAlert uses. The first Host constructed becomes it, and
// makeForeground can change it.
Host*& foregroundHost() {
    static Host* host = nullptr;
    return host;
}
// One flag is shared by all hosts, so any number of invalidations before the queue runs produce a
// single task.
bool& updateScheduled() {
    static bool scheduled = false;
    return scheduled;
}
// Layout is repeated while a pass asks for layout again, with at most this many rounds, so a node
// that always requests layout cannot hang the update.
const int maxLayoutRounds = 4;
}  // namespace

void scheduleHostUpdates() {
    if (updateScheduled())
        return;
    updateScheduled() = true;
    foundation::MainQueue::async([] {
        updateScheduled() = false;
        // The task walks a copy of the list, because an update can create or destroy hosts. The
        // find check skips a host destroyed by an earlier host's update in the same run.
        auto all = hosts();
        for (HostImpl* host : all)
            if (std::find(hosts().begin(), hosts().end(), host) != hosts().end() &&
                (host->rebuildNeeded || host->layoutNeeded))
                host->update();
    });
}

void invalidate() {
    for (HostImpl* host : hosts())
        host->rebuildNeeded = true;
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

// Returns false when no host is in the foreground. Otherwise the alert is queued on that host.
bool presentAlert(Alert alert) {
    Host* host = Host::foreground();
    if (!host)
        return false;
    return host->presentAlert(std::move(alert));
}

// --- layer widgets

LayerWidget::LayerWidget(HostImpl& host, Layer& layer, QWidget* parent)
    : QWidget(parent), host_(host), layer_(layer) {
    // Every layer widget covers the whole surface, even when its layer's rect is smaller, so a
    // sheet or alert can dim everything beneath it.
    setGeometry(QRect(QPoint(0, 0), host.size.toSize()));
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setFocusPolicy(Qt::NoFocus);
}

void LayerWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    bool dark = currentAppearance() == Appearance::dark;
    QColor background = dark ? QColor(0, 0, 0) : QColor(255, 255, 255);
    // Root and cover layers paint an opaque background. A sheet dims the layers below and draws a
    // card. An alert only dims. A menu paints nothing of its own, because its tree brings its own
    // background and shadow.
    switch (layer_.kind) {
        case Layer::Kind::root:
        case Layer::Kind::cover:
            painter.fillRect(layer_.rect, background);
            break;
        case Layer::Kind::sheet: {
            painter.fillRect(rect(), QColor(0, 0, 0, 90));
            QPainterPath card;
            // The card reaches 20 points below the layer, so its lower rounded corners fall
            // outside the surface and only the top corners show.
            card.addRoundedRect(layer_.rect.adjusted(0, 0, 0, 20), 10, 10);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(card, background);
            painter.setClipPath(card);
            QRectF grabber(layer_.rect.center().x() - 18, layer_.rect.top() + 5, 36, 5);
            painter.setBrush(QColor(128, 128, 128, 120));
            painter.setPen(Qt::NoPen);
            if (layer_.tree)
                layer_.tree->paint(painter);
            // The grabber is drawn after the tree so it stays on top of the content. The sheet
            // path returns early so the tree is not painted a second time.
            painter.drawRoundedRect(grabber, 2.5, 2.5);
            return;
        }
        case Layer::Kind::alert:
            painter.fillRect(rect(), QColor(0, 0, 0, 70));
            break;
        case Layer::Kind::menu:
            break;
    }
    if (layer_.tree)
        layer_.tree->paint(painter);
}

void LayerWidget::mousePressEvent(QMouseEvent* event) {
    host_.pointerDown(event->position());
}
void LayerWidget::mouseMoveEvent(QMouseEvent* event) {
    host_.pointerMove(event->position());
}
void LayerWidget::mouseReleaseEvent(QMouseEvent* event) {
    host_.pointerUp(event->position());
}
void LayerWidget::wheelEvent(QWheelEvent* event) {
    // A trackpad's pixel delta is used as is. A wheel counts 120 units per notch, which becomes 48
    // points. The sign is flipped, so one notch away from the user (angleDelta.y = 120) gives -48
    // and scrolls toward the top.
    double delta = event->pixelDelta().isNull() ? -event->angleDelta().y() / 120.0 * 48
                                                : -double(event->pixelDelta().y());
    host_.wheel(event->position(), delta);
}

// --- HostImpl

HostImpl::HostImpl(Host& owner_, QSizeF size_, EdgeInsets safeArea_)
    : owner(owner_), size(size_), safeArea(safeArea_) {
    surface = std::make_unique<QWidget>();
    surface->setFixedSize(size.toSize());
    surface->setAttribute(Qt::WA_DontShowOnScreen, false);
    // The root layer is always layers[0]. buildRoot, update and syncPresentations all rely on that
    // index.
    makeLayer(Layer::Kind::root, 0);
    hosts().push_back(this);
}

HostImpl::~HostImpl() {
    hosts().erase(std::remove(hosts().begin(), hosts().end(), this), hosts().end());
    if (touch_.longPressTicket)
        foundation::MainQueue::cancel(touch_.longPressTicket);
    touch_ = {};
    for (auto& layer : layers)
        layer->tree.reset();
    slots_.clear();  // hosted controls go before the widgets they live in
    layers.clear();
    root.reset();
    retired.clear();
}

// The new layer is appended to layers and returned by reference. syncPresentations moves it
// straight back out so that it can push it in its own order. A sheet starts 10 points below the
// top safe inset and has no top inset of its own: with a top inset of 47 on a host 844 tall, its
// rect starts at 57 and is 787 tall.
Layer& HostImpl::makeLayer(Layer::Kind kind, std::uint64_t key) {
    auto layer = std::make_unique<Layer>();
    layer->kind = kind;
    layer->key = key;
    QRectF full(QPointF(0, 0), size);
    layer->rect = full;
    layer->safeArea = safeArea;
    if (kind == Layer::Kind::sheet) {
        double top = safeArea.top + 10;
        layer->rect = QRectF(0, top, size.width(), size.height() - top);
        layer->safeArea = {0, safeArea.leading, safeArea.bottom, safeArea.trailing};
    }
    layer->widget = std::make_unique<LayerWidget>(*this, *layer, surface.get());
    layer->widget->show();
    // Raising the widget puts a newer layer above every existing one.
    layer->widget->raise();
    Layer& result = *layer;
    layers.push_back(std::move(layer));
    return result;
}

Env HostImpl::rootEnv(Layer& layer) {
    Env env;
    env.host = &owner;
    env.layer = &layer;
    env.layerRect = layer.rect;
    env.safeArea = layer.safeArea;
    return env;
}

// While an update is running nothing is queued, because layoutLayer sees layoutNeeded and runs
// another round itself.
void HostImpl::setNeedsLayout() {
    layoutNeeded = true;
    if (!updating_)
        scheduleHostUpdates();
}

void HostImpl::buildRoot() {
    Layer& base = *layers[0];
    Element body = root ? Element(*root) : Element();
    // An empty or missing root becomes an EmptyNode, so after the first update layers[0]->tree is
    // never null.
    base.tree = body.empty() ? std::make_shared<EmptyNode>() : body.shared();
    base.tree->prepare(rootEnv(base), 0x51ed270b27f1e0a3ULL);
}

void HostImpl::layoutLayer(Layer& layer) {
    if (!layer.tree)
        return;
    const EdgeInsets& safe = layer.safeArea;
    // Content is inset by the layer's safe area. Alerts and menus take the full rect instead,
    // because they center or offset themselves.
    QRectF area = layer.rect.adjusted(safe.leading, safe.top, -safe.trailing, -safe.bottom);
    if (layer.kind == Layer::Kind::alert || layer.kind == Layer::Kind::menu)
        area = layer.rect;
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

void HostImpl::collectPresentations(Node& node, std::vector<PresentationNode*>& out) {
    // Only presentation nodes whose binding exists and reads true are collected. The search goes
    // depth first over the whole subtree.
    if (auto* presentation = dynamic_cast<PresentationNode*>(&node))
        if (presentation->isPresented && presentation->isPresented.get())
            out.push_back(presentation);
    for (const auto& child : node.children())
        collectPresentations(*child, out);
}

void HostImpl::syncPresentations(bool rebuild) {
    // All layers except the root are moved into old, and layers is rebuilt from the root. A
    // presentation whose key and kind match an old layer reuses that layer with its widget, tree
    // and typed alert text.
    std::vector<std::unique_ptr<Layer>> kept;
    kept.push_back(std::move(layers[0]));
    std::vector<std::unique_ptr<Layer>> old;
    for (std::size_t i = 1; i < layers.size(); ++i)
        old.push_back(std::move(layers[i]));
    layers.clear();
    layers = std::move(kept);
    auto takeOld = [&](std::uint64_t key, Layer::Kind kind) -> std::unique_ptr<Layer> {
        for (auto& layer : old)
            if (layer && layer->key == key && layer->kind == kind)
                return std::move(layer);
        return nullptr;
    };

    // The index loop runs over layers while it grows, so layers added here are searched in turn: a
    // sheet presented from inside a sheet gets a layer above its parent.
    for (std::size_t index = 0; index < layers.size(); ++index) {
        Layer& current = *layers[index];
        if (!current.tree)
            continue;
        std::vector<PresentationNode*> active;
        collectPresentations(*current.tree, active);
        for (PresentationNode* presentation : active) {
            Layer::Kind kind =
                presentation->kind == PresentationNode::Kind::sheet   ? Layer::Kind::sheet
                : presentation->kind == PresentationNode::Kind::cover ? Layer::Kind::cover
                                                                      : Layer::Kind::alert;
            std::uint64_t key = presentation->identity();
            auto layer = takeOld(key, kind);
            bool fresh = !layer;
            if (fresh) {
                auto& made = makeLayer(kind, key);
                layer = std::move(layers.back());
                layers.pop_back();
                (void)made;
            }
            // The binding and onDismiss are refreshed on every pass, even when the kept tree is
            // not rebuilt.
            layer->binding = presentation->isPresented;
            layer->onDismiss = presentation->onDismiss;
            if (fresh || rebuild) {
                Binding<bool> binding = layer->binding;
                auto close = [binding] { binding.set(false); };
                if (kind == Layer::Kind::alert) {
                    // The typed text lives with the layer, across rebuilds.
                    const auto& field = presentation->alert.textField;
                    if (field && !layer->fieldText)
                        layer->fieldText = std::make_shared<std::string>(field->text);
                    layer->tree = alertTree(presentation->alert, key, layer->fieldText, close);
                } else {
                    layer->content = presentation->content;
                    Element body =
                        layer->content ? layer->content(DismissAction(close)) : Element();
                    layer->tree = body.empty() ? std::make_shared<EmptyNode>() : body.shared();
                }
                // Each presentation's tree is prepared with a key derived from its identity, so
                // separate presentations get distinct keys.
                layer->tree->prepare(rootEnv(*layer), key ^ 0x7f4a7c159e3779b9ULL);
            }
            layer->widget->raise();
            layoutLayer(*layer);
            layers.push_back(std::move(layer));
        }
    }
    // Alerts shown by presentAlert() and an open menu stay on top.
    for (auto& alert : alerts_) {
        auto layer = takeOld(alert.key, Layer::Kind::alert);
        if (!layer) {
            makeLayer(Layer::Kind::alert, alert.key);
            layer = std::move(layers.back());
            layers.pop_back();
            std::uint64_t key = alert.key;
            if (alert.alert.textField)
                layer->fieldText = std::make_shared<std::string>(alert.alert.textField->text);
            // Closing an alert removes it from alerts_ by key and asks for a rebuild. On the next
            // pass takeOld does not claim that layer, so it is treated like any other dismissed
            // presentation.
            layer->tree = alertTree(alert.alert, key, layer->fieldText, [this, key] {
                alerts_.erase(std::remove_if(alerts_.begin(), alerts_.end(),
                                             [key](auto& a) { return a.key == key; }),
                              alerts_.end());
                rebuildNeeded = true;
                scheduleHostUpdates();
            });
            layer->tree->prepare(rootEnv(*layer), key * 0x9e3779b97f4a7c15ULL);
        }
        layer->widget->raise();
        layoutLayer(*layer);
        layers.push_back(std::move(layer));
    }
    if (menu_) {
        // The menu always uses key 1, since at most one menu is open. Its tree is rebuilt on every
        // pass from menu_.
        auto layer = takeOld(1, Layer::Kind::menu);
        if (!layer) {
            makeLayer(Layer::Kind::menu, 1);
            layer = std::move(layers.back());
            layers.pop_back();
        }
        layer->tree = menuTree(*menu_);
        layer->tree->prepare(rootEnv(*layer), 0x3c6ef372fe94f82bULL);
        layer->widget->raise();
        layoutLayer(*layer);
        layers.push_back(std::move(layer));
    }
    // Presentations that went away: their controls first, then their widgets.
    for (auto& layer : old) {
        if (!layer)
            continue;
        if (layer->onDismiss)
            afterLayout(layer->onDismiss);
        layer->tree.reset();
    }
    // Layers removed on the previous pass go now. The ones removed on this pass are kept until
    // update has erased their slots, so their widgets outlive the hosted controls inside them.
    removed_.clear();
    for (auto& layer : old)
        if (layer)
            removed_.push_back(std::move(layer));
}

void HostImpl::runLifecycle() {
    // Walks every layer tree and compares the result with the previous pass. Identities seen for
    // the first time fire appear. Identities that are gone fire disappear. A change value fires
    // its action only when a value of the same type was stored before and compares unequal, so the
    // first sighting just stores the value. For example, a stored 3 followed by 4 fires once with
    // 4, while a stored int followed by a string fires nothing.
    std::unordered_map<std::uint64_t, std::function<void()>> now;
    std::vector<std::function<void()>> actions;
    std::vector<std::pair<std::uint64_t, const LifecycleNode*>> changes;
    std::unordered_map<std::uint64_t, bool> lookedUp;
    std::function<void(Node&)> walk = [&](Node& node) {
        if (auto* embed = dynamic_cast<EmbedNode*>(&node))
            embed->view().markOnScreen(pass);
        // A scroll lookup calls found once, on the first pass where its identity has a scroll
        // state. It does not fire again while it stays in the tree.
        if (auto* lookup = dynamic_cast<ScrollLookupNode*>(&node);
            lookup && lookup->scrollState()) {
            lookedUp[lookup->identity()] = true;
            if (!lookedUp_.count(lookup->identity()) && lookup->found()) {
                auto targets = std::make_shared<ScrollTargets>();
                targets->add(lookup->scrollState());
                auto found = lookup->found();
                actions.push_back([found, targets] { found(ScrollProxy(targets)); });
            }
        }
        if (auto* lifecycle = dynamic_cast<LifecycleNode*>(&node)) {
            if (lifecycle->appear || lifecycle->disappear) {
                std::uint64_t id = lifecycle->identity();
                now[id] = lifecycle->disappear;
                if (!appeared_.count(id) && lifecycle->appear)
                    actions.push_back(lifecycle->appear);
            }
            if (lifecycle->change)
                changes.push_back({lifecycle->identity(), lifecycle});
        }
        for (const auto& child : node.children())
            walk(*child);
    };
    for (auto& layer : layers)
        if (layer->tree)
            walk(*layer->tree);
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

void HostImpl::update() {
    // An update run directly (tests, first show) also stands for a queued one that may have been
    // discarded: let the next change queue again.
    updateScheduled() = false;
    // A nested update only marks layout as needed. The running update's layout loop takes it up.
    if (updating_) {
        layoutNeeded = true;
        return;
    }
    updating_ = true;
    // pass stamps this update. A slot whose pass was not updated while laying out is erased below,
    // together with the hosted control it holds.
    ++pass;
    // The root is also rebuilt when no tree exists yet, as on the first update. Each rebuild
    // advances generation_, which refreshTouch watches.
    bool rebuild = rebuildNeeded || !layers[0]->tree;
    rebuildNeeded = false;
    if (rebuild) {
        buildRoot();
        ++generation_;
    }
    layoutLayer(*layers[0]);
    syncPresentations(rebuild);
    // Per-identity state of nodes no longer laid out goes (hosted controls included).
    for (auto it = slots_.begin(); it != slots_.end();)
        it = it->second.pass == pass ? std::next(it) : slots_.erase(it);
    removed_.clear();
    updating_ = false;
    // After-layout actions are taken out before the lifecycle runs, so work queued by those
    // actions waits for the next update.
    auto pending = std::move(afterLayout_);
    afterLayout_.clear();
    runLifecycle();
    for (auto& action : pending)
        action();
    // Retired roots are freed only after the lifecycle has run their disappear actions.
    retired.clear();
    repaint();
}

// --- focus

void HostImpl::focus(HostedControl* control) {
    // The previous control hears that it lost focus before the new one gains Qt focus and hears
    // that it gained it.
    if (focused_ == control)
        return;
    HostedControl* previous = focused_;
    focused_ = control;
    if (previous)
        previous->focusChanged(false);
    if (control) {
        control->focusTarget()->setFocus(Qt::OtherFocusReason);
        control->focusChanged(true);
    }
}

void HostImpl::unfocus(HostedControl* control) {
    // Does nothing unless the given control holds focus, so a stale unfocus cannot steal focus
    // from another control.
    if (focused_ != control || !control)
        return;
    focused_ = nullptr;
    if (QWidget* target = control->focusTarget())
        target->clearFocus();
    control->focusChanged(false);
}

void HostImpl::endEditing() {
    unfocus(focused_);
}

void HostImpl::forget(HostedControl* control) {
    // The focused pointer is cleared without calling focusChanged, because the control is in the
    // middle of being destroyed.
    if (focused_ == control)
        focused_ = nullptr;
}

// --- alerts and menus

namespace {
const Color accentColor = Color::rgb(0, 122, 255);
const Color destructiveColor = Color::rgb(255, 59, 48);

// A cancel button uses semibold text and a destructive one uses red. Pressing a button closes the
// alert first, then runs its action, then passes the typed text to textAction, or an empty string
// when the alert has no field.
Element alertButton(const AlertButton& button, std::function<void()> close,
                    std::shared_ptr<std::string> fieldText) {
    Weight weight = button.role == AlertButton::Role::cancel ? Weight::semibold : Weight::regular;
    Color color = button.role == AlertButton::Role::destructive ? destructiveColor : accentColor;
    auto action = button.action;
    auto textAction = button.textAction;
    Element label = Text(button.title)
                        .font(Font::system(17, weight))
                        .foregroundColor(color)
                        .lineLimit(1)
                        .frame(FrameLimits{.maxWidth = infinity})
                        .frame(std::nullopt, 44);
    return Button(label, [close, action, textAction, fieldText] {
        close();
        if (action)
            action();
        if (textAction)
            textAction(fieldText ? *fieldText : std::string());
    });
}
}  // namespace

std::shared_ptr<Node> HostImpl::alertTree(const Alert& alert, std::uint64_t key,
                                          std::shared_ptr<std::string> fieldText,
                                          std::function<void()> close) {
    (void)key;
    std::vector<Element> top;
    top.push_back(Text(alert.title).font(Font::system(17, Weight::semibold)));
    if (!alert.message.empty())
        top.push_back(Text(alert.message).font(Font::system(13)));
    if (alert.textField)
        top.push_back(
            Element(std::make_shared<AlertFieldNode>(fieldText, alert.textField->placeholder))
                .frame(std::nullopt, 30)
                .padding(Edge::top, 8)
                .accessibilityIdentifier("alert.field"));
    Element heading = VStack({.spacing = 4}, top)
                          .multilineTextAlignment(TextAlignment::center)
                          .foregroundColor(Color::label())
                          .padding(16)
                          .frame(FrameLimits{.maxWidth = infinity});
    std::vector<AlertButton> buttons = alert.buttons;
    // An alert with no buttons gets a single OK. Exactly two buttons sit side by side split by a
    // divider. Any other number are stacked, each below a divider.
    if (buttons.empty())
        buttons.push_back(AlertButton::plain("OK"));
    std::vector<Element> rows{heading};
    if (buttons.size() == 2) {
        rows.push_back(Divider());
        rows.push_back(HStack({.spacing = 0}, {alertButton(buttons[0], close, fieldText), Divider(),
                                               alertButton(buttons[1], close, fieldText)})
                           .fixedSize(false, true));
    } else {
        for (const auto& button : buttons) {
            rows.push_back(Divider());
            rows.push_back(alertButton(button, close, fieldText));
        }
    }
    bool dark = currentAppearance() == Appearance::dark;
    Element box =
        VStack({.spacing = 0}, rows)
            .frame(270, std::nullopt)
            .background(RoundedRectangle(14, CornerStyle::continuous)
                            .fill(dark ? Color::rgb(44, 44, 46) : Color::rgb(242, 242, 247)))
            .accessibilityIdentifier("alert");
    return FillStack(Alignment::center, {box}).shared();
}

std::shared_ptr<Node> HostImpl::menuTree(const Menu& menu) {
    std::vector<Element> rows;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItem& item = menu.items[i];
        auto action = item.action;
        std::vector<Element> line{Text(item.title).lineLimit(1), Spacer()};
        if (!item.picture.empty())
            line.push_back(Image(item.picture).resizable().frame(20, 20));
        if (i)
            rows.push_back(Divider());
        rows.push_back(
            Button(HStack(line)
                       .foregroundColor(item.destructive ? destructiveColor : Color::label())
                       .padding(horizontalEdges, 16)
                       .frame(std::nullopt, 44)
                       .contentShape(Rectangle()),
                   [this, action] {
                       closeMenu();
                       if (action)
                           action();
                   }));
    }
    bool dark = currentAppearance() == Appearance::dark;
    const double width = 250;
    // Each row is 44 points tall, plus 1 point for each divider between rows: three items give 44
    // × 3 + 2 = 134.
    double height =
        44.0 * double(menu.items.size()) + double(menu.items.size() ? menu.items.size() - 1 : 0);
    // The menu is kept 8 points from the side edges and is placed 6 points below its anchor. If it
    // would cross the bottom safe inset it moves above the anchor, but never higher than 8. For
    // example, with a height of 844, a bottom inset of 34 and an anchor bottom at 700, y = 706 and
    // 706 + 134 > 810, so the menu goes above.
    double x = std::clamp(menu.anchor.left(), 8.0, size.width() - width - 8);
    double y = menu.anchor.bottom() + 6;
    if (y + height > size.height() - safeArea.bottom)
        y = std::max(8.0, menu.anchor.top() - 6 - height);
    Element list =
        VStack({.spacing = 0}, rows)
            .frame(width, std::nullopt)
            .background(RoundedRectangle(13, CornerStyle::continuous)
                            .fill(dark ? Color::rgb(44, 44, 46) : Color::rgb(249, 249, 249)))
            .shadow(Color::rgb(0, 0, 0, 0.2), 12, 0, 4)
            .offset(x, y)
            .accessibilityIdentifier("menu");
    // A full-size fill behind the list catches taps outside the menu and closes it.
    Element catcher = Fill(Color::rgb(0, 0, 0, 0.001)).onTapGesture([this] { closeMenu(); });
    return ZStack(Alignment::topLeading,
                  {catcher, list.frame(FrameLimits{.maxWidth = infinity,
                                                   .maxHeight = infinity,
                                                   .alignment = Alignment::topLeading})})
        .shared();
}

void HostImpl::openMenu(std::vector<MenuItem> items, QRectF anchor) {
    menu_ = Menu{std::move(items), anchor};
    rebuildNeeded = true;
    scheduleHostUpdates();
}

void HostImpl::closeMenu() {
    menu_.reset();
    rebuildNeeded = true;
    scheduleHostUpdates();
}

bool HostImpl::presentAlert(Alert alert) {
    alerts_.push_back({nextAlertKey_++ * 0x9e3779b97f4a7c15ULL + 17, std::move(alert)});
    rebuildNeeded = true;
    scheduleHostUpdates();
    // Presenting on a host always succeeds. The alert shows on the next update.
    return true;
}

// --- touches

namespace {
// Builds the chain from this node down to the deepest node that takes the point. Children are
// tried last to first, so the one drawn on top wins. A gesture with hit testing off, a clip that
// misses the point, or a scroll view whose frame misses it cuts off its whole subtree. On a miss
// the node is popped again, so path holds only the chain.
bool hitPath(Node& node, QPointF point, std::vector<std::shared_ptr<Node>>& path) {
    if (auto* gesture = dynamic_cast<GestureNode*>(&node); gesture && !gesture->hitTesting)
        return false;
    if (auto* draw = dynamic_cast<DrawNode*>(&node);
        draw && draw->clip && !draw->clipPath().contains(point))
        return false;
    if (dynamic_cast<ScrollViewNode*>(&node) && !node.frame().contains(point))
        return false;
    path.push_back(node.shared_from_this());
    const auto& children = node.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (hitPath(**it, point, path))
            return true;
    if (node.hitsContent(point))
        return true;
    path.pop_back();
    return false;
}

// Both locations are converted into the node's local coordinates. The translation is the same in
// any coordinates.
DragValue dragValue(const Node& node, QPointF start, QPointF now) {
    QPointF origin = node.frame().topLeft();
    return {start - origin, now - origin, QSizeF(now.x() - start.x(), now.y() - start.y())};
}
}  // namespace

void HostImpl::pointerDown(QPointF point) {
    // A new press drops any long press still pending and any earlier touch state.
    if (touch_.longPressTicket)
        foundation::MainQueue::cancel(touch_.longPressTicket);
    touch_ = {};
    touch_.active = true;
    touch_.generation = generation_;
    touch_.start = touch_.last = point;
    Layer& top = *layers.back();
    if (!top.tree)
        return;
    hitPath(*top.tree, point, touch_.path);
    // Only the innermost button is considered. A disabled one stops the search, so a button
    // outside it is not pressed through it.
    for (auto it = touch_.path.rbegin(); it != touch_.path.rend(); ++it) {
        if (auto* button = dynamic_cast<ButtonNode*>(it->get())) {
            if (button->enabled()) {
                button->pressed = true;
                touch_.pressed = button;
                repaint();
            }
            break;
        }
    }
    // The innermost enabled long-press gesture starts the timer. When the timer fires it re-finds
    // the nodes and gives up if the tap was cancelled or a drag or scroll took over. It then runs
    // the innermost long press still present and marks the touch, so the release does not also
    // tap.
    for (auto it = touch_.path.rbegin(); it != touch_.path.rend(); ++it) {
        auto* gesture = dynamic_cast<GestureNode*>(it->get());
        if (!gesture || !gesture->longPress || !gesture->env().enabled)
            continue;
        touch_.longPressTicket =
            foundation::MainQueue::schedule(gesture->longPressDuration, [this] {
                touch_.longPressTicket = 0;
                refreshTouch();
                if (!touch_.active || touch_.cancelledTap || touch_.drag || touch_.scroll)
                    return;
                for (auto node = touch_.path.rbegin(); node != touch_.path.rend(); ++node) {
                    auto* held = dynamic_cast<GestureNode*>(node->get());
                    if (!held || !held->longPress || !held->env().enabled)
                        continue;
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

// A rebuild during a touch replaces the nodes it holds (and may drop the views their actions
// belong to): find the same nodes again in the current tree by identity.
void HostImpl::refreshTouch() {
    // Nothing is done unless a rebuild has happened since this touch last looked at the tree.
    if (!touch_.active || touch_.generation == generation_)
        return;
    touch_.generation = generation_;
    auto identityOf = [](Node* node) {
        return node ? std::optional(node->identity()) : std::nullopt;
    };
    auto drag = identityOf(touch_.drag);
    auto scroll = identityOf(touch_.scroll);
    auto pressed = identityOf(touch_.pressed);
    auto leaf = touch_.path.empty() ? std::nullopt : identityOf(touch_.path.back().get());
    touch_.path.clear();
    touch_.drag = nullptr;
    touch_.scroll = nullptr;
    touch_.pressed = nullptr;
    Layer& top = *layers.back();
    if (top.tree)
        hitPath(*top.tree, touch_.start, touch_.path);
    for (auto& node : touch_.path) {
        if (drag && node->identity() == *drag)
            touch_.drag = dynamic_cast<GestureNode*>(node.get());
        if (scroll && node->identity() == *scroll)
            touch_.scroll = dynamic_cast<ScrollViewNode*>(node.get());
        if (pressed && node->identity() == *pressed)
            touch_.pressed = dynamic_cast<ButtonNode*>(node.get());
    }
    if (touch_.pressed)
        touch_.pressed->pressed = true;
    // The tap is cancelled when the deepest node hit changed, or when a drag, scroll or pressed
    // button could not be found again.
    bool leafKept = leaf && !touch_.path.empty() && touch_.path.back()->identity() == *leaf;
    if ((drag && !touch_.drag) || (scroll && !touch_.scroll) || (pressed && !touch_.pressed) ||
        !leafKept)
        touch_.cancelledTap = true;
}

void HostImpl::pointerMove(QPointF point) {
    if (!touch_.active)
        return;
    refreshTouch();
    touch_.last = point;
    QPointF delta = point - touch_.start;
    double distance = std::hypot(delta.x(), delta.y());
    // Once a drag or scroll owns the touch, every move goes to it. For a scroll, offset = start −
    // dy: from 200, a finger moving up by 50 gives 250.
    if (touch_.drag) {
        if (touch_.drag->drag->onChanged)
            touch_.drag->drag->onChanged(dragValue(*touch_.drag, touch_.start, point));
        return;
    }
    if (touch_.scroll) {
        touch_.scroll->setOffset(touch_.scrollStart - delta.y());
        setNeedsLayout();
        return;
    }
    // Candidates are tried from the innermost outward. A drag gesture claims the touch past its
    // minimum distance, unless it is horizontal-only and the motion is mostly vertical; then an
    // outer candidate may claim it. A scroll view claims a mostly vertical motion of at least
    // tapSlop.
    for (auto it = touch_.path.rbegin(); it != touch_.path.rend(); ++it) {
        if (auto* gesture = dynamic_cast<GestureNode*>(it->get()); gesture && gesture->drag) {
            if (!gesture->env().enabled || distance < gesture->drag->minimumDistance)
                continue;
            if (gesture->drag->horizontalOnly && std::abs(delta.y()) > std::abs(delta.x()))
                continue;
            touch_.drag = gesture;
            break;
        }
        if (auto* scroll = dynamic_cast<ScrollViewNode*>(it->get())) {
            if (distance < tapSlop || std::abs(delta.y()) < std::abs(delta.x()))
                continue;
            touch_.scroll = scroll;
            touch_.scrollStart = scroll->state().offset;
            break;
        }
    }
    // A downward drag that nothing inside takes pulls the sheet on top.
    if (!touch_.drag && !touch_.scroll && layers.back()->kind == Layer::Kind::sheet &&
        delta.y() >= tapSlop && std::abs(delta.y()) > std::abs(delta.x()))
        touch_.sheetDrag = true;
    // Moving tapSlop or more, or being claimed, ends the tap and releases any pressed button.
    if (touch_.drag || touch_.scroll || distance >= tapSlop) {
        touch_.cancelledTap = true;
        if (touch_.pressed) {
            touch_.pressed->pressed = false;
            touch_.pressed = nullptr;
            repaint();
        }
    }
    // Running once more delivers the first change or offset at once. That call returns through the
    // drag or scroll branch, so it does not recurse again.
    if (touch_.drag || touch_.scroll)
        pointerMove(point);
}

void HostImpl::pointerUp(QPointF point) {
    if (!touch_.active)
        return;
    refreshTouch();
    // A final move delivers the release position. touch_ is cleared before any callback runs, so a
    // callback that starts a new touch finds fresh state.
    pointerMove(point);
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
    const double sheetDismissDistance = 100;
    // A sheet drag dismisses the top sheet when the finger ends at least 100 points below where it
    // started.
    if (touch.sheetDrag && point.y() - touch.start.y() >= sheetDismissDistance) {
        Layer& top = *layers.back();
        if (top.kind == Layer::Kind::sheet && top.binding)
            top.binding.set(false);
        return;
    }
    if (touch.scroll || touch.cancelledTap || touch.longPressFired)
        return;

    double now = foundation::Clock::monotonic();
    QPointF step = point - lastTapPoint_;
    // A tap continues a count when it comes within multiTapInterval and within twice tapSlop of
    // the last tap. A gesture with tapCount 2 then fires on the 2nd, 4th and later even taps.
    bool continues = lastTapTime_ >= 0 && now - lastTapTime_ <= multiTapInterval &&
                     std::hypot(step.x(), step.y()) < tapSlop * 2;
    tapCount_ = continues ? tapCount_ + 1 : 1;
    lastTapTime_ = now;
    lastTapPoint_ = point;

    auto fires = [&](GestureNode& g) {
        return g.tap && g.env().enabled && (g.tapCount == 1 || tapCount_ % g.tapCount == 0);
    };
    // High-priority tap gestures are tried from the outermost inward and come before everything
    // else. After them the innermost button or matching tap gesture wins.
    for (auto& node : touch.path) {
        auto* gesture = dynamic_cast<GestureNode*>(node.get());
        if (gesture && gesture->highPriority && fires(*gesture)) {
            gesture->tap();
            return;
        }
    }
    for (auto it = touch.path.rbegin(); it != touch.path.rend(); ++it) {
        if (auto* button = dynamic_cast<ButtonNode*>(it->get())) {
            button->trigger();
            return;
        }
        if (auto* gesture = dynamic_cast<GestureNode*>(it->get()); gesture && fires(*gesture)) {
            gesture->tap();
            return;
        }
    }
}

void HostImpl::wheel(QPointF point, double deltaY) {
    Layer& top = *layers.back();
    if (!top.tree)
        return;
    std::vector<std::shared_ptr<Node>> path;
    hitPath(*top.tree, point, path);
    // When nothing is hit, the deepest scroll view whose frame contains the point scrolls, because
    // children are searched before their parent.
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
    // Otherwise the innermost scroll view on the hit path takes the wheel.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (auto* scroll = dynamic_cast<ScrollViewNode*>(it->get())) {
            scroll->scrollBy(deltaY);
            setNeedsLayout();
            return;
        }
    }
}

// --- Host

Host::Host(QSizeF size, EdgeInsets safeArea)
    : impl_(std::make_unique<HostImpl>(*this, size, safeArea)) {
    // The first host constructed becomes the foreground host. Its destructor clears that role but
    // hands it to no other host.
    if (!foregroundHost())
        foregroundHost() = this;
}

Host::~Host() {
    if (foregroundHost() == this)
        foregroundHost() = nullptr;
}

void Host::setRoot(std::unique_ptr<View> root) {
    // The old root's views may still own actions of the tree on screen (onDisappear): they go
    // after the next update has run those.
    if (impl_->root)
        impl_->retired.push_back(std::move(impl_->root));
    impl_->root = std::move(root);
    impl_->rebuildNeeded = true;
    scheduleHostUpdates();
}

View* Host::root() const {
    return impl_->root.get();
}
QWidget* Host::surface() const {
    return impl_->surface.get();
}
QSizeF Host::size() const {
    return impl_->size;
}
EdgeInsets Host::safeArea() const {
    return impl_->safeArea;
}
void Host::update() {
    impl_->update();
}
bool Host::needsUpdate() const {
    return impl_->rebuildNeeded || impl_->layoutNeeded;
}
void Host::setNeedsLayout() {
    impl_->setNeedsLayout();
}

std::vector<Node*> Host::layerTrees() const {
    std::vector<Node*> trees;
    for (auto& layer : impl_->layers)
        if (layer->tree)
            trees.push_back(layer->tree.get());
    return trees;
}

bool Host::presentAlert(Alert alert) {
    return impl_->presentAlert(std::move(alert));
}
void Host::endEditing() {
    impl_->endEditing();
}
void Host::pointerDown(QPointF point) {
    impl_->pointerDown(point);
}
void Host::pointerMove(QPointF point) {
    impl_->pointerMove(point);
}
void Host::pointerUp(QPointF point) {
    impl_->pointerUp(point);
}
void Host::wheel(QPointF point, double deltaY) {
    impl_->wheel(point, deltaY);
}

QImage Host::snapshot(double scale) const {
    // The image is sized in device pixels, but its device pixel ratio lets the widgets render in
    // points. A white fill sits beneath the layers.
    QImage image((impl_->size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    impl_->surface->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

Host* Host::foreground() {
    return foregroundHost();
}
void Host::makeForeground() {
    foregroundHost() = this;
}

}  // namespace ui
