// The host's presentation layers: sheets, covers, alerts and menus over the root view.

#include <QApplication>
#include <algorithm>
#include <cmath>

#include "platform/foundation/Localization.hpp"
#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/host/HostImpl.hpp"
#include "platform/ui/hosted/HostedNode.hpp"
#include "platform/ui/layout/ScrollNodes.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace ui {

void holdKeysOverField(HostImpl& host, bool fieldCovered);

namespace {
class ShownPresentations : public TreeVisitor {
  public:
    explicit ShownPresentations(std::vector<PresentationNode*>& out) : out_(out) {}
    void visit(PresentationNode& presentation) override {
        if (presentation.isPresented && presentation.isPresented.get())
            out_.push_back(&presentation);
    }

  private:
    std::vector<PresentationNode*>& out_;
};
}  // namespace

void HostImpl::collectPresentations(Node& node, std::vector<PresentationNode*>& out) {
    ShownPresentations shown(out);
    node.walk(shown);
}

// Puts the layer of `kind` and `key` on top: the one shown before when there is one (taken out
// of `shown`), else a new one. `fill` gives it its tree, told whether the layer is new.
void HostImpl::stackLayer(std::vector<std::unique_ptr<Layer>>& shown, Layer::Kind kind,
                          std::uint64_t key, const std::function<void(Layer&, bool)>& fill) {
    std::unique_ptr<Layer> layer;
    for (auto& before : shown)
        if (before && before->key == key && before->kind == kind) {
            layer = std::move(before);
            break;
        }
    bool fresh = !layer;
    if (fresh) {
        makeLayer(kind, key);
        layer = std::move(layers.back());
        layers.pop_back();
    }
    fill(*layer, fresh);
    layer->widget->raise();
    layoutLayer(*layer);
    layers.push_back(std::move(layer));
}

namespace {
Layer::Kind layerKind(PresentationNode::Kind kind) {
    switch (kind) {
        case PresentationNode::Kind::sheet:
            return Layer::Kind::sheet;
        case PresentationNode::Kind::cover:
            return Layer::Kind::cover;
        case PresentationNode::Kind::alert:
            break;
    }
    return Layer::Kind::alert;
}
}  // namespace

// A presented sheet, cover or alert: built again when the view presenting it was evaluated
// again (a new node), otherwise kept as it is.
void HostImpl::fillPresented(Layer& layer, PresentationNode& presentation, bool fresh) {
    layer.binding = presentation.isPresented;
    layer.onDismiss = presentation.onDismiss;
    if (!fresh && layer.source.lock().get() == &presentation)
        return;
    layer.source = presentation.shared_from_this();
    Binding<bool> binding = layer.binding;
    auto close = [binding] { binding.set(false); };
    if (layer.kind == Layer::Kind::alert) {
        // The typed text lives with the layer, across rebuilds.
        const auto& field = presentation.alert.textField;
        if (field && !layer.fieldText)
            layer.fieldText = std::make_shared<std::string>(field->text);
        layer.tree = alertTree(presentation.alert, layer.key, layer.fieldText, close);
        layer.onEscape = escapeAnswer(presentation.alert, close, layer.fieldText);
    } else {
        // A sheet goes with Escape as with a downward drag; a cover by its own buttons only.
        layer.onEscape = layer.kind == Layer::Kind::sheet ? close : std::function<void()>();
        layer.content = presentation.content;
        Element body =
            layer.content
                ? presentation.owner.run([&] { return layer.content(DismissAction(close)); })
                : Element();
        layer.tree = body.empty() ? std::make_shared<EmptyNode>() : body.shared();
    }
    layer.tree->prepare(rootEnv(layer), mixIdentity(layer.key, std::string("presented")));
}

// An alert shown by presentAlert(): built once, closed by its buttons or Escape.
void HostImpl::fillImperativeAlert(Layer& layer, const Alert& alert) {
    std::uint64_t key = layer.key;
    if (alert.textField)
        layer.fieldText = std::make_shared<std::string>(alert.textField->text);
    auto close = [this, key] {
        alerts_.erase(
            std::remove_if(alerts_.begin(), alerts_.end(), [key](auto& a) { return a.key == key; }),
            alerts_.end());
        rebuildNeeded = true;
        scheduleHostUpdates();
    };
    layer.tree = alertTree(alert, key, layer.fieldText, close);
    layer.onEscape = escapeAnswer(alert, close, layer.fieldText);
    layer.tree->prepare(rootEnv(layer), mixIdentity(key, std::string("alert")));
}

void HostImpl::syncPresentations() {
    std::vector<std::unique_ptr<Layer>> old;
    for (std::size_t i = 1; i < layers.size(); ++i)
        old.push_back(std::move(layers[i]));
    layers.resize(1);

    // Presentations hang on the root and on what is presented (a sheet from a sheet).
    for (std::size_t index = 0; index < layers.size(); ++index) {
        if (!layers[index]->tree)
            continue;
        std::vector<PresentationNode*> active;
        collectPresentations(*layers[index]->tree, active);
        // What was already shown keeps its order; what is newly presented goes on top of it.
        auto shownBefore = [&](PresentationNode* presentation) {
            for (std::size_t i = 0; i < old.size(); ++i)
                if (old[i] && old[i]->key == presentation->identity())
                    return i;
            return old.size();
        };
        std::stable_sort(active.begin(), active.end(),
                         [&](auto* a, auto* b) { return shownBefore(a) < shownBefore(b); });
        for (PresentationNode* presentation : active)
            stackLayer(
                old, layerKind(presentation->kind), presentation->identity(),
                [&](Layer& layer, bool fresh) { fillPresented(layer, *presentation, fresh); });
    }
    // Alerts shown by presentAlert() and an open menu stay on top.
    for (auto& alert : alerts_)
        stackLayer(old, Layer::Kind::alert, alert.key, [&](Layer& layer, bool fresh) {
            if (fresh)
                fillImperativeAlert(layer, alert.alert);
        });
    if (menu_)
        stackLayer(old, Layer::Kind::menu, 1, [&](Layer& layer, bool) {
            layer.tree = menuTree(*menu_);
            layer.onEscape = [this] { closeMenu(); };
            layer.tree->prepare(rootEnv(layer), mixIdentity(0, std::string("menu")));
        });
    // Presentations that went away: their controls first, then their widgets.
    for (auto& layer : old) {
        if (!layer)
            continue;
        if (layer->onDismiss)
            afterLayout(layer->onDismiss);
        layer->tree.reset();
    }
    removed_.clear();
    for (auto& layer : old)
        if (layer)
            removed_.push_back(std::move(layer));
    afterLayout([this] { holdKeysOverField(*this, fieldUnderTopLayer()); });
}

// Whether the editing field lies under the layer on top (a sheet, cover, alert or menu).
bool HostImpl::fieldUnderTopLayer() const {
    QWidget* field = focused_ ? focused_->widget() : nullptr;
    return field && field->parentWidget() != layers.back()->widget.get();
}

// A layer over the editing field holds the keyboard while it shows, so that nothing typed goes
// into a field hidden under it; once the field is on top again its keys come back. The field
// stays the one editing all along (a search stays open under its tag picker).
void holdKeysOverField(HostImpl& host, bool fieldCovered) {
    HostedControl* field = host.focused();
    QWidget* target = field ? field->focusTarget() : nullptr;
    if (!target)
        return;
    // The window holds the keys: a layer's own widget goes with the layer, perhaps while its key
    // is still on its way.
    QWidget* window = target->window();
    if (fieldCovered) {
        if (target->hasFocus() && window)
            window->setFocus(Qt::PopupFocusReason);
        return;
    }
    QWidget* now = QApplication::focusWidget();
    bool keysHeldOrLost = !now || now == window || dynamic_cast<LayerWidget*>(now);
    if (!target->hasFocus() && keysHeldOrLost)
        target->setFocus(Qt::PopupFocusReason);
}

// --- alerts and menus

namespace {
const Color accentColor = Color::named("@accent");
const Color destructiveColor = Color::named("@destructive");

// What choosing `button` does: the alert closes, then the button's action runs.
std::function<void()> answer(const AlertButton& button, std::function<void()> close,
                             std::shared_ptr<std::string> fieldText) {
    return [close, action = button.action, textAction = button.textAction, fieldText] {
        close();
        if (action)
            action();
        if (textAction)
            textAction(fieldText ? *fieldText : std::string());
    };
}

Element alertButton(const AlertButton& button, std::function<void()> close,
                    std::shared_ptr<std::string> fieldText) {
    Weight weight = button.role == AlertButton::Role::cancel ? Weight::semibold : Weight::regular;
    Color color = button.role == AlertButton::Role::destructive ? destructiveColor : accentColor;
    Element label = Text(button.title)
                        .font(Font::system(17, weight))
                        .foregroundColor(color)
                        .lineLimit(1)
                        .frame(FrameLimits{.maxWidth = infinity})
                        .frame(std::nullopt, 44);
    return Button(label, answer(button, std::move(close), std::move(fieldText)));
}

// Return in the text field chooses the last button that does not cancel, as OK in "Cancel, OK".
std::function<void()> defaultAnswer(const std::vector<AlertButton>& buttons,
                                    std::function<void()> close,
                                    std::shared_ptr<std::string> fieldText) {
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
        if (it->role != AlertButton::Role::cancel)
            return answer(*it, std::move(close), std::move(fieldText));
    return {};
}
}  // namespace

// Escape answers an alert as its cancel button does: the one of the cancel role, else one titled
// Cancel in the default style (as a confirmation's "OK, Cancel" pair), else its only button.
std::function<void()> HostImpl::escapeAnswer(const Alert& alert, std::function<void()> close,
                                             std::shared_ptr<std::string> fieldText) {
    std::vector<AlertButton> buttons = alert.buttons;
    if (buttons.empty())
        buttons.push_back(AlertButton::plain("OK"));
    for (const auto& button : buttons)
        if (button.role == AlertButton::Role::cancel)
            return answer(button, std::move(close), std::move(fieldText));
    const std::string cancelTitle = foundation::localized("Cancel");
    for (const auto& button : buttons)
        if (button.role == AlertButton::Role::normal &&
            (button.title == cancelTitle || button.title == "Cancel"))
            return answer(button, std::move(close), std::move(fieldText));
    if (buttons.size() == 1)
        return answer(buttons.front(), std::move(close), std::move(fieldText));
    return {};
}

std::shared_ptr<Node> HostImpl::alertTree(const Alert& alert, std::uint64_t key,
                                          std::shared_ptr<std::string> fieldText,
                                          std::function<void()> close) {
    (void)key;
    std::vector<Element> top;
    top.push_back(Text(alert.title).font(Font::system(17, Weight::semibold)));
    if (!alert.message.empty())
        top.push_back(Text(alert.message).font(Font::system(13)));
    std::vector<AlertButton> buttons = alert.buttons;
    if (buttons.empty())
        buttons.push_back(AlertButton::plain("OK"));
    if (alert.textField)
        top.push_back(AlertField(fieldText, alert.textField->placeholder,
                                 defaultAnswer(buttons, close, fieldText))
                          .frame(std::nullopt, 30)
                          .padding(Edge::top, 8)
                          .accessibilityIdentifier("alert.field"));
    Element heading = VStack({.spacing = 4}, top)
                          .multilineTextAlignment(TextAlignment::center)
                          .foregroundColor(Color::label())
                          .padding(16)
                          .frame(FrameLimits{.maxWidth = infinity});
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
        // The title goes ahead of the spacer, which would otherwise take half the row and cut it.
        std::vector<Element> line{Text(item.title).lineLimit(1).layoutPriority(1), Spacer(0)};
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
    // As wide as the longest row needs (at least 250 points), within the window's margins: the
    // title, the spacing before the spacer and, with a picture, the spacing and the picture.
    double widest = 0;
    for (const MenuItem& item : menu.items)
        widest = std::max(widest, measureText(item.title, Font::body(), std::nullopt).width() + 8 +
                                      (item.picture.empty() ? 0 : 8 + 20));
    const double width =
        std::min(std::max(250.0, std::ceil(widest) + 2 * 16 + 1), size.width() - 16);
    double height =
        44.0 * double(menu.items.size()) + double(menu.items.size() ? menu.items.size() - 1 : 0);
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
    alerts_.push_back({mixIdentity(nextAlertKey_++, std::string("shown alert")), std::move(alert)});
    rebuildNeeded = true;
    scheduleHostUpdates();
    return true;
}

}  // namespace ui
