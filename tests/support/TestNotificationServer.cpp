/*
 * Implements the slots that the notification server exports. registerOn exports this object at the
 * standard path and claims the well-known service name on the given connection; unregister
 * releases both in reverse order. Notify records each call with the next id and the clock time.
 * Ids start at 41 and grow by one per call. The answers for capabilities and server information
 * are fixed.
 */
#include "support/TestNotificationServer.hpp"

#include "platform/foundation/Clock.hpp"

namespace testsupport {

namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
}  // namespace

bool TestNotificationServer::registerOn(QDBusConnection connection) {
    connection_ = connection;
    // The && skips claiming the service name when the object could not be exported.
    return connection_.registerObject(
               kPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
           connection_.registerService(kService);
}

void TestNotificationServer::unregister() {
    connection_.unregisterService(kService);
    connection_.unregisterObject(kPath);
}

uint TestNotificationServer::Notify(const QString& appName, uint replacesId, const QString& icon,
                                    const QString& summary, const QString& body,
                                    const QStringList& actions, const QVariantMap& hints,
                                    int expireTimeout) {
    // nextId_++ hands out the current id and then advances it: the first call gets 41 and the
    // second gets 42. replacesId is only recorded and never reused as an id.
    Call call{nextId_++, appName, replacesId, icon,          summary,
              body,      actions, hints,      expireTimeout, foundation::Clock::now()};
    calls_.push_back(call);
    return call.id;
}

QStringList TestNotificationServer::GetCapabilities() {
    return {"actions", "body", "body-markup", "sound"};
}

QString TestNotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                     QString& specVersion) {
    vendor = "Tallowmark tests";
    version = "1";
    specVersion = "1.2";
    return "test-notification-server";
}

void TestNotificationServer::CloseNotification(uint id) {
    // Under the notification spec, reason 3 means the notification was closed by a call to
    // CloseNotification. This differs from close(), whose default reason is 2.
    emit NotificationClosed(id, 3);
}

}  // namespace testsupport
