/*
 * Starts a dbus-daemon from a config file written into a temporary folder, reads the address it
 * prints and hands out named connections to it. The destructor closes those connections before it
 * stops the daemon. Each step of the constructor that fails sets failure_ and returns early, so
 * running() is false whenever address_ stays empty. pumpUntil alternates Qt event processing with
 * the main queue until its condition holds or the safety limit passes.
 */
#include "support/PrivateSessionBus.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include "platform/foundation/MainQueue.hpp"

namespace testsupport {

namespace {

// The limit in milliseconds for both the wait for the daemon's address and pumpUntil.
constexpr int kSafetyLimitMs = 20000;

// The %1 becomes the temporary folder, so the daemon listens on a socket there. The default policy
// lets any client own any name, send to any destination and eavesdrop.
const char* kConfig =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

}  // namespace

PrivateSessionBus::PrivateSessionBus() {
    if (!folder_.isValid()) {
        failure_ = "no temporary folder";
        return;
    }
    QString configPath = folder_.filePath("session.conf");
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly)) {
        failure_ = "cannot write " + configPath;
        return;
    }
    config.write(QString(kConfig).arg(folder_.path()).toUtf8());
    config.close();

    // --nofork keeps the daemon as this QProcess's own child, so terminate and kill can reach it.
    // --print-address=1 writes the address to standard output, where the loop below reads it.
    daemon_.start("dbus-daemon", {"--config-file=" + configPath, "--nofork", "--print-address=1"});
    if (!daemon_.waitForStarted()) {
        failure_ = "dbus-daemon did not start: " + daemon_.errorString();
        return;
    }
    // The daemon prints its address once it listens.
    while (!daemon_.canReadLine() && daemon_.state() == QProcess::Running)
        daemon_.waitForReadyRead(kSafetyLimitMs);
    // readLine keeps the newline, so the address is trimmed. If the daemon ended without printing
    // a line, address_ stays empty and failure_ takes its error output.
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty())
        failure_ = "dbus-daemon printed no address: " + daemon_.readAllStandardError();
}

PrivateSessionBus::~PrivateSessionBus() {
    // Connections are closed first, while the daemon still answers, each by the name connect gave
    // it.
    for (const auto& name : connectionNames_)
        QDBusConnection::disconnectFromBus(name);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        // kill follows only when SIGTERM has not ended the daemon within waitForFinished's default
        // wait.
        if (!daemon_.waitForFinished())
            daemon_.kill();
    }
}

QDBusConnection PrivateSessionBus::connect() {
    // The counter is shared by every bus in the program, so names never repeat across buses: the
    // first call gives suffix 1 and the next gives 2.
    static int counter = 0;
    QString name = QString("tallowmark-test-bus-%1").arg(++counter);
    connectionNames_.push_back(name);
    return QDBusConnection::connectToBus(address_, name);
}

bool pumpUntil(const std::function<bool()>& done) {
    QDeadlineTimer limit(kSafetyLimitMs);
    while (!done()) {
        if (limit.hasExpired())
            return false;
        // Each round processes events for at most 10 ms, so done() is checked again soon, and then
        // runs whatever was posted to the main queue.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        foundation::MainQueue::runPending();
        QThread::yieldCurrentThread();
    }
    return true;
}

}  // namespace testsupport
