#pragma once
// The desktop's notification server (org.freedesktop.Notifications on the session bus), spoken to
// with Qt D-Bus. Calls never block the main thread: their answers arrive through the event loop.
// Only notifications this object put up are answered when the server reports them opened.

#include <QDBusConnection>
#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/notify/Request.hpp"

namespace notify {

class DesktopNotifications : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* kDefaultAction = "default";

    using Opened = std::function<void(const Notification&, const std::string& action)>;
    using ServerCheck = std::function<void(bool present, const std::string& why)>;

    explicit DesktopNotifications(QDBusConnection connection, QObject* parent = nullptr);

    // Whether a notification server answers on the bus (starting one the bus can activate).
    void checkServer(ServerCheck done);
    // Puts up the notification: summary the title, body the subtitle (markup escaped) and, for one
    // delivered late, the time it was due.
    void show(const Notification& notification, bool late);
    void setOnOpened(Opened opened) { opened_ = std::move(opened); }
    // An icon name of the desktop's icon theme, or an absolute file path.
    void setIcon(std::string icon) { icon_ = std::move(icon); }

    std::size_t shownCount() const { return shown_.size(); }

  private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

  private:
    QDBusConnection connection_;
    std::string icon_ = "tallowmark";
    std::map<std::uint32_t, Notification> shown_;  // by the server's id, while on screen
    Opened opened_;
};

}  // namespace notify
