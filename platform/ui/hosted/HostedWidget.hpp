#pragma once
// Any Qt widget in the view tree. Subclass HostedWidget, make the widget as a child of the
// parent handed to the factory, and build the element with Hosted():
//
//     class Clock : public ui::HostedWidget {
//     public:
//         explicit Clock(QWidget* parent) : HostedWidget(new QLCDNumber(parent)) {}
//         void show(int minutes) { static_cast<QLCDNumber*>(widget())->display(minutes); }
//     };
//     ui::Hosted<Clock>([](QWidget* parent) { return std::make_unique<Clock>(parent); },
//                       [minutes](Clock& clock, bool first) { clock.show(minutes); },
//                       {.idealSize = {120, 40}})
//
// The control is made once per place in the tree and kept while laid out there; `update` runs
// at every layout with the latest inputs. The widget is sized to the element's frame, clipped
// to the scroll views and clip shapes around it, hidden when scrolled away, and deleted when
// the element leaves the tree. Focus is the host's: a control that edits returns its focus
// widget from focusTarget() and follows a FocusState with followFocus().

#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/State.hpp"

namespace ui {

class HostServices;
class HostedNode;

// Who gets a touch that starts on the widget.
enum class HostedGestures {
    // The widget, unless a gesture mask around it turns off what is inside (then the touch
    // goes to the gestures around it, as a touch on any view would).
    widget,
    // The gestures around it first: a drag or high-priority tap around the widget takes the
    // touch; a tap that nothing around takes, or a move that nothing around takes, reaches the
    // widget (rows that swipe while their content is a hosted widget).
    shared,
};

struct HostedOptions {
    QSizeF idealSize{100, 40};  // where the proposal leaves a dimension open or infinite
    std::optional<double> fixedWidth{};
    std::optional<double> fixedHeight{};
    HostedGestures gestures = HostedGestures::widget;
};

class HostedWidget {
  public:
    // Takes `widget` (made as a child of the factory's parent); it is deleted with the control.
    explicit HostedWidget(QWidget* widget);
    virtual ~HostedWidget();
    HostedWidget(const HostedWidget&) = delete;
    HostedWidget& operator=(const HostedWidget&) = delete;

    QWidget* widget() const;
    // The widget that takes the keyboard focus; none: the control is never focused.
    virtual QWidget* focusTarget() const { return nullptr; }
    // The widget that takes typing (tests send keys there) and a Cancel button, if any.
    virtual QWidget* editingWidget() const { return focusTarget(); }
    virtual QWidget* cancelButton() const { return nullptr; }
    // What the test host reads as its text.
    virtual std::string content() const { return {}; }
    // Runs when the control gains or loses the host's focus.
    virtual void focusChanged(bool focused) { (void)focused; }

    bool isFocused() const;
    void requestFocus();
    void resignFocus();
    // Keeps the focus and `focused` in step: true takes the focus, false gives it up (not on
    // the first update, so that a new control leaves another's editing alone). Call it from
    // `update`; the control's focus changes are written back to `focused`.
    void followFocus(const Binding<bool>& focused, bool first);

  protected:
    HostServices& host() const { return *host_; }

  private:
    friend class HostedNode;
    friend class HostImpl;
    class Router;
    void attach(HostServices& host, HostedGestures gestures);
    void hostFocusChanged(bool focused);  // the binding first, then focusChanged()
    void clickAt(QPointF windowPoint);    // a tap the routing gave to the widget

    QPointer<QWidget> widget_;  // Qt may delete it with its layer first
    HostServices* host_ = nullptr;
    Binding<bool> focusBinding_;
    std::unique_ptr<Router> router_;
};

using HostedFactory = std::function<std::unique_ptr<HostedWidget>(QWidget* parent)>;
using HostedUpdate = std::function<void(HostedWidget& control, bool first)>;
Element hostedElement(HostedFactory make, HostedUpdate update, HostedOptions options,
                      const std::type_info& type);

template <typename W>
Element Hosted(std::function<std::unique_ptr<W>(QWidget* parent)> make,
               std::function<void(W& control, bool first)> update = {},
               HostedOptions options = {}) {
    static_assert(std::is_base_of_v<HostedWidget, W>);
    return hostedElement(
        [make = std::move(make)](QWidget* parent) -> std::unique_ptr<HostedWidget> {
            return make(parent);
        },
        [update = std::move(update)](HostedWidget& control, bool first) {
            if (update)
                update(static_cast<W&>(control), first);
        },
        options, typeid(W));
}

}  // namespace ui
