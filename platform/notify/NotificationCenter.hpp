#pragma once
// Local notifications of this program: requests with calendar triggers kept in their own SQLite
// file in the data folder, delivered at their time as desktop notifications over D-Bus with the
// program's own sound, and handed back to the delegate when the user opens one.
//
// Everything is called and answers on the main thread; completions run on a later turn of the
// main queue. One timer waits for the earliest due request, and nothing else wakes the program.
// A request that came due while the program was not running is delivered once when it starts
// (start()), marked with the time it was due; a repeating one then goes on from its next
// occurrence, and a one-off one is removed after delivery.

#include <QDBusConnection>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/notify/NotificationCenterDelegate.hpp"
#include "platform/notify/Request.hpp"

namespace notify {

enum class AuthorizationStatus { notDetermined, denied, authorized };

class NotificationCenter {
  public:
    struct Options {
        std::filesystem::path storeFile;                    // default: RequestStore::defaultFile()
        std::optional<QDBusConnection> connection;          // default: the session bus
        std::function<void(const std::string&)> playSound;  // default: ReminderSound::play
        bool watchSystemClock = true;                       // clock changes and resume from sleep
        std::optional<QDBusConnection> systemConnection;    // default: the system bus (logind)
    };

    using ErrorHandler = std::function<void(const std::string& error)>;  // "" on success
    using AuthorizationHandler = std::function<void(bool granted, const std::string& error)>;

    // The program's centre on the session bus, made on first use.
    static NotificationCenter& current();

    NotificationCenter();
    explicit NotificationCenter(Options options);
    ~NotificationCenter();  // writes what is queued first
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    void setDelegate(NotificationCenterDelegate* delegate);
    NotificationCenterDelegate* delegate() const;

    // Loads the pending requests and arms the timer; requests missed while the program was not
    // running are delivered on the next turn of the main queue. Set the delegate first.
    void start();

    // Granted when a notification server answers on the session bus, denied otherwise.
    void requestAuthorization(unsigned options, AuthorizationHandler completion);
    AuthorizationStatus authorizationStatus() const;

    // Adds the request, replacing a pending one with the same identifier. The old one stays
    // until the new one is stored: when storing fails, the completion gets the error and the old
    // request still fires. A trigger that never matches again is refused.
    void add(Request request, ErrorHandler completion = {});
    void removePendingRequests(const std::vector<std::string>& identifiers);
    void removeAllPendingRequests();
    // The pending requests once every change asked for before has been stored.
    void getPendingRequests(std::function<void(std::vector<Request>)> completion);
    // The requests accepted so far, soonest first.
    std::vector<Request> pendingRequests() const;
    bool hasPendingRequests() const;
    // When the request with this identifier is delivered next, if it is pending.
    std::optional<foundation::Date> nextDeliveryDate(const std::string& identifier) const;

    // The wall clock moved (set by hand, time zone changed, resumed from sleep): works out the
    // next times again and re-arms the timer.
    void systemClockChanged();
    // Waits until every change handed over so far is on disk.
    void flush();
    // Tests: how many withdrawals are remembered against adds still on their way to the store.
    std::size_t withdrawalsKeptForTests() const;
    // What the user is to be told of stored requests that will not be delivered as they were
    // stored (the store could not be opened or was damaged, a row could not be read).
    std::vector<std::string> storeProblems() const;

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace notify
