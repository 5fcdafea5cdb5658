/*
 * Talks to the session's notification server over asynchronous D-Bus calls. show sends Notify, and
 * when the reply brings the server's id, it records the notification under that id; the
 * ActionInvoked and NotificationClosed signals, subscribed in the constructor, look up and drop
 * those records. checkServer asks for the server information only to learn whether anything
 * answers. Each call gets a QDBusPendingCallWatcher parented to this object, which its own
 * finished handler deletes later. Without a connected bus nothing is subscribed, checkServer
 * reports absence, and show logs the failure and returns.
 */
#include "platform/notify/DesktopNotifications.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Log.hpp"

namespace notify {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// An expire timeout of -1 leaves the display time to the server.
constexpr int kServerDecides = -1;

QDBusMessage call(const char* method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// Medium date and short time in ICU's default locale; empty when ICU cannot make the formatter.
std::string dueText(foundation::Date due) {
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kMedium, icu::DateFormat::kShort, icu::Locale::getDefault()));
    if (!format)
        return {};
    icu::UnicodeString text;
    format->format(due.unixTime() * 1000.0, text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

QString bodyOf(const Notification& notification, bool late) {
    // Escaped because the server may read the body as markup.
    QString body = QString::fromStdString(notification.request.content.subtitle).toHtmlEscaped();
    if (late) {
        QString due = QString::fromStdString(dueText(notification.date)).toHtmlEscaped();
        // The due time goes on its own line after the subtitle, or stands alone when there is no
        // subtitle.
        body = body.isEmpty() ? due : body + "\n" + due;
    }
    return body;
}

}  // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection connection, QObject* parent)
    : QObject(parent), connection_(std::move(connection)) {
    if (!connection_.isConnected())
        return;
    // These signals arrive for every notification the service shows, including other programs'
    // ones; the slots ignore ids not in shown_.
    connection_.connect(kService, kPath, kInterface, "ActionInvoked", this,
                        SLOT(actionInvoked(uint, QString)));
    connection_.connect(kService, kPath, kInterface, "NotificationClosed", this,
                        SLOT(notificationClosed(uint, uint)));
}

void DesktopNotifications::checkServer(ServerCheck done) {
    if (!connection_.isConnected()) {
        done(false, "there is no session bus");
        return;
    }
    auto* watcher =
        new QDBusPendingCallWatcher(connection_.asyncCall(call("GetServerInformation")), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (finished->isError())
                    done(false,
                         "no notification server: " + finished->error().message().toStdString());
                else
                    done(true, {});
            });
}

void DesktopNotifications::show(const Notification& notification, bool late) {
    const auto& content = notification.request.content;
    if (!connection_.isConnected()) {
        foundation::logError("Could not show notification " + notification.request.identifier,
                             "there is no session bus");
        return;
    }
    QVariantMap hints;
    hints["desktop-entry"] = QStringLiteral("tallowmark");
    // The program plays the reminder's own sound, so the server is asked to stay quiet.
    hints["suppress-sound"] = true;
    hints["category"] = QStringLiteral("x-tallowmark.reminder");
    // Actions come in pairs of key and label; the default key is what the server reports when the
    // notification itself is clicked.
    QStringList actions{kDefaultAction, QString::fromStdString(foundation::localized("Open"))};

    QDBusMessage message = call("Notify");
    // Notify's arguments in order: application name, id to replace (0 for a new notification),
    // icon, summary, body, actions, hints and expire timeout.
    message << QStringLiteral("Tallowmark") << uint(0) << QString::fromStdString(icon_)
            << QString::fromStdString(content.title) << bodyOf(notification, late) << actions
            << hints << kServerDecides;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notification](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    foundation::logError(
                        "Could not show notification " + notification.request.identifier,
                        reply.error().message().toStdString());
                    return;
                }
                // Recorded only once the server has returned its id; until the server reports it
                // closed, the entry stays.
                shown_[reply.value()] = notification;
            });
}

void DesktopNotifications::actionInvoked(uint id, const QString& action) {
    auto found = shown_.find(id);
    // Only the default action on an id in shown_ is passed on; the entry stays, so a second click
    // is passed on as well.
    if (found == shown_.end() || action != kDefaultAction)
        return;
    // Copied out of the map before the handler runs.
    Notification notification = found->second;
    if (opened_)
        opened_(notification, action.toStdString());
}

void DesktopNotifications::notificationClosed(uint id, uint) {
    // The second argument, the server's reason for closing, is unused; erasing an unknown id does
    // nothing.
    shown_.erase(id);
}

}  // namespace notify
