/*
 * Watches the system clock with a timerfd armed far in the future with cancel-on-set, so its
 * descriptor becomes readable only when the clock is set, and relays logind's resume signal; both
 * lead to the same changed callback. The constructor arms the timer and hooks a QSocketNotifier to
 * the descriptor, and each notification drains the descriptor and arms the timer again. When the
 * timerfd cannot be made, the error is logged and clock settings go unnoticed.
 */
#include "platform/notify/ClockWatch.hpp"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/foundation/Log.hpp"

namespace notify {

ClockWatch::ClockWatch(std::function<void()> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
    // Nonblocking, so the read loop in clockChanged ends once nothing is left.
    timerFd_.reset(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC));
    if (!timerFd_.isOpen()) {
        foundation::logError("Cannot watch for changes of the system clock", std::strerror(errno));
    } else {
        armClockChange();
        notifier_ = new QSocketNotifier(timerFd_.get(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { clockChanged(); });
    }
}

void ClockWatch::listenForWake(QDBusConnection systemBus) {
    if (systemBus.isConnected())
        systemBus.connect("org.freedesktop.login1", "/org/freedesktop/login1",
                          "org.freedesktop.login1.Manager", "PrepareForSleep", this,
                          SLOT(prepareForSleep(bool)));
}

ClockWatch::~ClockWatch() {
    delete notifier_;  // before the descriptor it watches is closed
}

// An absolute timer at the end of time that the kernel cancels when the clock is set.
void ClockWatch::armClockChange() {
    itimerspec never{};
    // Half the largest time_t lies far beyond any real clock reading.
    never.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    if (::timerfd_settime(timerFd_.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &never,
                          nullptr) < 0)
        foundation::logError("Cannot watch for changes of the system clock", std::strerror(errno));
}

void ClockWatch::clockChanged() {
    std::uint64_t expirations = 0;
    // After a cancel, read fails with ECANCELED; the timer must then be armed again to keep
    // watching.
    while (::read(timerFd_.get(), &expirations, sizeof expirations) > 0) {
    }
    armClockChange();
    if (changed_)
        changed_();
}

void ClockWatch::prepareForSleep(bool goingToSleep) {
    // Only the resume (false) counts as a change.
    if (!goingToSleep && changed_)
        changed_();
}

}  // namespace notify
