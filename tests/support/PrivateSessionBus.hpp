#pragma once
// A D-Bus session bus of the test's own: a dbus-daemon started for the test, with no services to
// activate, so that only what the test puts on it answers. Connections to it are named per test.

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace testsupport {

class PrivateSessionBus {
  public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool running() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }
    // Why the daemon did not start, when it did not.
    const QString& failure() const { return failure_; }

    // A new connection to this bus; closed again when the bus goes away.
    QDBusConnection connect();

  private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    QString failure_;
    QStringList connectionNames_;
};

// Runs the Qt event loop and the main queue until `done` holds. Gives up after a generous limit
// (a safety net against a hung test, not a measure of time) and returns whether `done` held.
bool pumpUntil(const std::function<bool()>& done);

}  // namespace testsupport
