/*
 * Turns the window's Qt activation and minimise events into the three host notices on the default
 * notification center. `HostNotices` filters the events of one window and calls `HostActivity`.
 * `HostActivity` keeps the current state, and `moveTo` posts only on a real change of state, so
 * repeated events post nothing. For example, minimising an active window posts "will resign" and
 * then "did enter background". Restoring it then posts nothing until the window is activated.
 */
#include "platform/app/HostNotices.hpp"

#include <QEvent>
#include <QWidget>

#include "platform/foundation/NotificationCenter.hpp"

namespace app {

void HostActivity::activated() {
    moveTo(State::active);
}

void HostActivity::deactivated() {
    // A deactivation while minimised leaves the state in the background.
    if (state_ == State::active)
        moveTo(State::inactive);
}

void HostActivity::minimised() {
    moveTo(State::background);
}

// A restored window is not active until the desktop activates it.
void HostActivity::restored() {
    if (state_ == State::background)
        moveTo(State::inactive);
}

void HostActivity::moveTo(State next) {
    // Calling this with the current state posts nothing. This is what keeps each notice to one
    // post per change.
    if (next == state_)
        return;
    const State previous = state_;
    state_ = next;
    auto& center = foundation::NotificationCenter::defaultCenter();
    switch (next) {
        case State::active:
            center.post(kDidBecomeActive);
            break;
        case State::inactive:
            if (previous == State::active)
                center.post(kWillResignActive);
            break;
        case State::background:
            // Going straight from active to minimised posts "will resign" first, so listeners
            // always see it before "did enter background".
            if (previous == State::active)
                center.post(kWillResignActive);
            center.post(kDidEnterBackground);
            break;
    }
}

HostNotices::HostNotices(QWidget& window) : window_(window) {
    window.installEventFilter(this);
}

bool HostNotices::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_)
        return false;
    switch (event->type()) {
        case QEvent::WindowActivate:
            activity_.activated();
            break;
        case QEvent::WindowDeactivate:
            activity_.deactivated();
            break;
        case QEvent::WindowStateChange:
            if (window_.isMinimized())
                activity_.minimised();
            else
                activity_.restored();
            break;
        default:
            break;
    }
    // The filter never consumes an event, so the window still handles each one itself.
    return false;
}

}  // namespace app
