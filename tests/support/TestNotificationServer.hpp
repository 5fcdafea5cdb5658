#pragma once
// A notification server of the test's own (org.freedesktop.Notifications): it records every
// Notify call and can say that a notification was opened or closed, as a desktop's server would.

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace testsupport {

class TestNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    struct Call {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        double wallTime = 0;  // foundation::Clock::now() when the call arrived
    };

    // Puts the server on the bus under the well-known name; false when the name is taken.
    bool registerOn(QDBusConnection connection);
    void unregister();

    const std::vector<Call>& calls() const { return calls_; }

    // What a desktop's server sends when the user opens a notification or it goes away.
    void open(uint id, const QString& action = "default") { emit ActionInvoked(id, action); }
    void close(uint id, uint reason = 2) { emit NotificationClosed(id, reason); }

  public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
    void CloseNotification(uint id);

  signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

  private:
    std::vector<Call> calls_;
    uint nextId_ = 41;
    QDBusConnection connection_{QString()};
};

}  // namespace testsupport
