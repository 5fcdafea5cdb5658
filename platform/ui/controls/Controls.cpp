/*
 * Builds buttons, toggles and menus on ButtonNode, which wraps a label node (an EmptyNode when the
 * label is empty) and runs its action when triggered. A toggle is a button whose action flips its
 * binding. A menu is a button whose action asks the host to open its item list at the button's
 * frame.
 */
#include "platform/ui/controls/Controls.hpp"

#include "platform/ui/core/HostServices.hpp"
#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace ui {

namespace {
const Color accent = Color::named("@accent");

// The label of a menu: a button that opens the item list under itself.
class MenuNode : public ButtonNode {
  public:
    MenuNode(std::shared_ptr<Node> label, std::vector<MenuItem> items)
        : ButtonNode(std::move(label), {}), items_(std::move(items)) {
        // env_ and frame_ are read when the action runs, not when it is built, so the menu uses
        // the host and position of that moment. With no host in the environment, a tap does
        // nothing.
        setAction([this] {
            if (env_.host)
                env_.host->openMenu(items_, frame_);
        });
    }

  private:
    std::vector<MenuItem> items_;
};
}  // namespace

void ButtonNode::trigger() const {
    if (enabled() && action_)
        action_();
}

void ButtonNode::onPrepare() {
    Env inner = env_;
    // The accent becomes the label's foreground only when nothing above has set one. Toggle sets
    // the label colour on its row inside the button, so the row keeps that colour.
    if (!inner.foreground)
        inner.foreground = accent;
    child().prepare(inner, childIdentity(child(), 0));
}

void ButtonNode::draw(QPainter& painter) {
    // Disabled wins over pressed: 0.35 when disabled, 0.55 while pressed, otherwise 1.0. The value
    // multiplies the painter's current opacity, and at 1.0 the save and restore are skipped.
    double opacity = !enabled() ? 0.35 : (pressed ? 0.55 : 1.0);
    if (opacity == 1.0) {
        Node::draw(painter);
        return;
    }
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    Node::draw(painter);
    painter.restore();
}

Element Button(Element label, std::function<void()> action) {
    auto node =
        label.empty() ? std::shared_ptr<Node>(std::make_shared<EmptyNode>()) : label.shared();
    return Element(std::make_shared<ButtonNode>(node, std::move(action)));
}

Element Button(const std::string& title, std::function<void()> action) {
    return Button(Text(title), std::move(action));
}

Element Toggle(Binding<bool> isOn, Element label, ToggleStyle style) {
    bool on = isOn.get();
    auto flip = [isOn] { isOn.set(!isOn.get()); };
    Element control;
    // Setting either picture chooses the picture style instead of the drawn switch.
    if (!style.onPicture.empty() || !style.offPicture.empty()) {
        control = Image(on ? style.onPicture : style.offPicture);
    } else {
        control = Capsule()
                      .fill(on ? Color::rgb(52, 199, 89) : Color::rgb(120, 120, 128, 0.16))
                      .frame(51, 31)
                      .overlay(Circle()
                                   .fill(Color::white())
                                   .frame(27, 27)
                                   .shadow(Color::rgb(0, 0, 0, 0.15), 4, 0, 2)
                                   .padding(2),
                               on ? Alignment::trailing : Alignment::leading);
        control = control.accessibilityIdentifier(on ? "toggle.on" : "toggle.off");
    }
    // Without a label, the switch alone is the button. With a label, the Spacer pushes the switch
    // to the trailing edge, and the whole row is the button.
    Element row = label.empty() ? control : HStack({label, Spacer(), control});
    return Button(row.foregroundColor(Color::label()), flip);
}

Element Menu(Element label, std::vector<MenuItem> items) {
    auto node =
        label.empty() ? std::shared_ptr<Node>(std::make_shared<EmptyNode>()) : label.shared();
    return Element(std::make_shared<MenuNode>(node, std::move(items)));
}

}  // namespace ui
