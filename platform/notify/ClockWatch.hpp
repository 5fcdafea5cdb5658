#pragma once
// Tells when the wall clock may have moved under a waiting timer: when the system clock is set
// (a timerfd that the kernel cancels on a clock change) and when the machine resumes from suspend
// (logind's PrepareForSleep on the system bus, where there is one, once asked to listen there).
// Neither wakes the program otherwise.

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <memory>

#include "platform/foundation/FileDescriptor.hpp"

class QSocketNotifier;

namespace notify {

class ClockWatch : public QObject {
    Q_OBJECT

  public:
    explicit ClockWatch(std::function<void()> changed, QObject* parent = nullptr);
    ~ClockWatch() override;

    // Listens for the machine's resume where logind says it sleeps and wakes.
    void listenForWake(QDBusConnection systemBus);

  private slots:
    void prepareForSleep(bool goingToSleep);

  private:
    void armClockChange();
    void clockChanged();

    std::function<void()> changed_;
    foundation::FileDescriptor timerFd_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace notify
