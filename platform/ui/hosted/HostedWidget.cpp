/*
 * Connects a hosted Qt widget to the host. attach installs a Router as event filter on the widget
 * and on each child it holds at that moment, and the router keeps the host's focus record in step
 * with Qt focus and presses. Presses the host's touch routing claims are held back and fed to it
 * as down, move and up in the parent's coordinates. A tap comes back through clickAt, which
 * replays a press and release. A shared-gesture drag that nothing took is handed back by replaying
 * the press. Replayed events pass the filter untouched, and destruction removes the router, has
 * the host forget the control and defers deleting the widget.
 */
#include "platform/ui/hosted/HostedWidget.hpp"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPointer>
#include <cmath>

#include "platform/ui/core/HostServices.hpp"
#include "platform/ui/hosted/HostedNode.hpp"
#include "platform/ui/hosted/HostedTouches.hpp"

namespace ui {

// Watches the widget and everything in it: focus changes into the host's focus model, and
// presses through the host's gesture routing where the routing asks for them.
class HostedWidget::Router : public QObject {
  public:
    Router(HostedWidget& control, HostServices& host, HostedGestures gestures)
        : control_(control), host_(host), gestures_(gestures) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* target = qobject_cast<QWidget*>(watched);
        // replaying_ lets the router's own synthetic events through; otherwise a replayed click
        // would be claimed again.
        if (!target || replaying_)
            return false;
        // Runs for every event, so a press the routing claims still moves the host's focus to the
        // control.
        followFocus(target, event);
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                return press(target, static_cast<QMouseEvent&>(*event));
            case QEvent::MouseMove:
                return move(static_cast<QMouseEvent&>(*event));
            case QEvent::MouseButtonRelease:
                return release(static_cast<QMouseEvent&>(*event));
            case QEvent::MouseButtonDblClick:
                // Double clicks are swallowed only while a claimed press is held.
                return held_;
            default:
                return false;
        }
    }

    // The held press (or one at the touch's point) and its release, as the user's click.
    void click(QPointF windowPoint) {
        // up() runs in release while held_ is still set, so a tap replays at the held press's
        // target and point. Otherwise the child under the window point is found, or the widget
        // itself.
        QWidget* target = pressTarget_;
        QPointF local = pressLocal_;
        if (!held_ || !target) {
            QWidget* parent = control_.widget()->parentWidget();
            QPoint inside = control_.widget()->mapFrom(parent, windowPoint.toPoint());
            target = control_.widget()->childAt(inside);
            if (!target)
                target = control_.widget();
            local = target->mapFrom(parent, windowPoint);
        }
        held_ = false;
        send(target, QEvent::MouseButtonPress, local, Qt::LeftButton);
        // The release carries no buttons, since none are down after it.
        send(target, QEvent::MouseButtonRelease, local, Qt::NoButton);
    }

  private:
    // Presses and focus on the focus target or anything inside it count as the control's own.
    bool isFocusWidget(QWidget* target) const {
        QWidget* focus = control_.focusTarget();
        return focus && (target == focus || focus->isAncestorOf(target));
    }

    void followFocus(QWidget* target, QEvent* event) {
        if (!isFocusWidget(target))
            return;
        // Window activation hands focus back to the widget that had it; it is not the user
        // choosing a control (and the host keeps its own record across activations).
        if (event->type() == QEvent::FocusIn &&
            static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason)
            return;
        // A press or focus-in makes this the host's focused control; the check avoids repeating
        // focus calls.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
            if (host_.focused() != &control_)
                host_.focus(&control_);
        } else if (event->type() == QEvent::FocusOut) {
            auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Losing focus to another window or a popup keeps the host's record.
            bool windowSwitch =
                reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
            if (!windowSwitch && host_.focused() == &control_)
                host_.unfocus(&control_);
        }
    }

    QPointF windowPoint(const QMouseEvent& event) const {
        // sender_ is set at the press, and moves and releases are mapped from that widget into the
        // parent's coordinates.
        auto* target = static_cast<QWidget*>(sender_);
        return target->mapTo(control_.widget()->parentWidget(), event.position());
    }

    bool press(QWidget* target, const QMouseEvent& event) {
        sender_ = target;
        QPointF point = windowPoint(event);
        // An unrouted press returns false, so the widget handles it as usual.
        if (!host_.hostedTouches().routesHostedPress(control_, point, gestures_))
            return false;
        held_ = true;
        pressTarget_ = target;
        pressLocal_ = event.position();
        start_ = point;
        host_.hostedTouches().down(point);
        return true;
    }

    bool move(const QMouseEvent& event) {
        if (!held_)
            return false;
        QPointF point = windowPoint(event);
        host_.hostedTouches().move(point);
        QPointF delta = point - start_;
        // Hand-over needs shared gestures, no drag or scroll holding the touch, at least tapSlop
        // of travel from the press, and a path that leaves the widget enabled.
        bool handOver = gestures_ == HostedGestures::shared && !host_.hostedTouches().taken() &&
                        std::hypot(delta.x(), delta.y()) >= tapSlop &&
                        host_.hostedTouches().hostedEnabled(control_);
        if (handOver) {
            // The touch is dropped and held_ cleared first, so the later release goes straight to
            // the widget.
            host_.hostedTouches().abandon();
            held_ = false;
            if (pressTarget_) {
                send(pressTarget_, QEvent::MouseButtonPress, pressLocal_, Qt::LeftButton);
                send(pressTarget_, QEvent::MouseMove,
                     pressTarget_->mapFrom(control_.widget()->parentWidget(), point),
                     Qt::LeftButton);
            }
        }
        // Returns true even after a hand-over, since the replayed move already carried this point.
        return true;
    }

    bool release(const QMouseEvent& event) {
        if (!held_)
            return false;
        QPointF point = windowPoint(event);
        host_.hostedTouches().up(
            point);  // a tap that reaches the widget comes back through click()
        held_ = false;
        return true;
    }

    void send(QWidget* target, QEvent::Type type, QPointF local, Qt::MouseButtons buttons) {
        QPointF global = target->mapToGlobal(local);
        QMouseEvent event(type, local, global, Qt::LeftButton, buttons, {});
        // sendEvent is synchronous, so the flag covers exactly the replayed event's delivery.
        replaying_ = true;
        QApplication::sendEvent(target, &event);
        replaying_ = false;
    }

    HostedWidget& control_;
    HostServices& host_;
    HostedGestures gestures_;
    bool replaying_ = false;
    bool held_ = false;
    QObject* sender_ = nullptr;
    // QPointer turns null if the pressed child is deleted before a replay.
    QPointer<QWidget> pressTarget_;
    QPointF pressLocal_, start_;
};

HostedWidget::HostedWidget(QWidget* widget) : widget_(widget) {}

HostedWidget::~HostedWidget() {
    // The router goes first, so no filter runs on the widget during teardown.
    router_.reset();
    if (host_)
        host_->forget(this);
    if (widget_) {
        widget_->hide();
        // deleteLater defers deletion to the event loop, keeping the widget valid for any event
        // still being delivered to it.
        widget_->deleteLater();
    }
}

QWidget* HostedWidget::widget() const {
    return widget_.data();
}

void HostedWidget::attach(HostServices& host, HostedGestures gestures) {
    host_ = &host;
    router_ = std::make_unique<Router>(*this, host, gestures);
    // A click the widget leaves unhandled would climb to the window, which takes any press on the
    // widget's place as a tap and hands it back to the widget: the host's routing decides first.
    widget_->setAttribute(Qt::WA_NoMousePropagation);
    widget_->installEventFilter(router_.get());
    // Only children present now get the filter; children added later do not.
    for (QWidget* inside : widget_->findChildren<QWidget*>())
        inside->installEventFilter(router_.get());
    widget_->show();
}

bool HostedWidget::isFocused() const {
    return host_ && host_->focused() == this;
}

void HostedWidget::requestFocus() {
    if (host_ && focusTarget() && !isFocused())
        host_->focus(this);
}

void HostedWidget::resignFocus() {
    if (host_ && isFocused())
        host_->unfocus(this);
}

void HostedWidget::followFocus(const Binding<bool>& focused, bool first) {
    focusBinding_ = focused;
    // An empty binding leaves focus to the host. On the first update a false binding leaves focus
    // untouched.
    if (!focused)
        return;
    if (focused.get())
        requestFocus();
    else if (!first)
        resignFocus();
}

void HostedWidget::hostFocusChanged(bool focused) {
    // The binding is written only when it differs, so followFocus does not answer with another
    // focus change.
    if (focusBinding_ && focusBinding_.get() != focused)
        focusBinding_.set(focused);
    focusChanged(focused);
}

void HostedWidget::clickAt(QPointF windowPoint) {
    // A control never attached has no router, and the click is dropped.
    if (router_)
        router_->click(windowPoint);
}

Element hostedElement(HostedFactory make, HostedUpdate update, HostedOptions options,
                      const std::type_info& type) {
    // The type_info lets the node key its control by widget type as well as identity.
    return Element(std::make_shared<HostedNode>(std::move(make), std::move(update), options, type));
}

}  // namespace ui
