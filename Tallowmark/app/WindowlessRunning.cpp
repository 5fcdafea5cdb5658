#include "Tallowmark/app/WindowlessRunning.hpp"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/notify/NotificationCenter.hpp"

namespace tallowmark {

WindowlessRunning::WindowlessRunning(QWidget& window, notify::NotificationCenter& center,
                                     std::function<void()> quit)
    : window_(window), center_(center), quit_(std::move(quit)) {
    QApplication::setQuitOnLastWindowClosed(false);
    window_.installEventFilter(this);
}

bool WindowlessRunning::isWindowless() const {
    return !window_.isVisible();
}

bool WindowlessRunning::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Close) {
        // Whatever happens next, the memos are on disk once the window is gone.
        foundation::Preferences::flushAll();
        if (center_.hasPendingRequests()) {
            foundation::logInfo("window closed: running on for the pending reminders");
        } else {
            foundation::MainQueue::async([this, alive = std::weak_ptr<char>(alive_)] {
                if (!alive.expired() && isWindowless())
                    quit_();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowlessRunning::delivered() {
    if (!isWindowless() || center_.hasPendingRequests())
        return;
    foundation::MainQueue::asyncAfter(kGraceSeconds, [this, alive = std::weak_ptr<char>(alive_)] {
        if (!alive.expired())
            endIfIdle();
    });
}

void WindowlessRunning::endIfIdle() {
    if (isWindowless() && !center_.hasPendingRequests())
        quit_();
}

}  // namespace tallowmark
