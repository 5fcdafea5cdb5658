#pragma once
// One running program per user and data folder. The first start locks the data folder's store
// and listens on a local socket that only its user can open; a later start finds the lock taken,
// hands its request to the running program and exits. A client that connects and says nothing is
// dropped after a short deadline, and only a few such connections are kept at once, so no client
// can keep later starts from getting through. The socket is a plain Unix-domain one watched on
// the main loop: a start needs no network library for it.

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/StoreLock.hpp"
#include "platform/foundation/FileDescriptor.hpp"
#include "platform/foundation/MainQueue.hpp"

class QSocketNotifier;

namespace app {

class SingleInstance {
  public:
    explicit SingleInstance(QString socketPath = defaultSocketPath(),
                            std::filesystem::path lockPath = StoreLock::defaultPath());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    enum class Start {
        primary,     // this start runs the program: it holds the store lock and listens
        handedOver,  // the running program took the request
        unreachable  // another program holds the store but did not take the request
    };
    // Becomes the primary, or else hands `request` to the one that is.
    Start start(const std::string& request, int timeoutMs = 3000);

    // True when this start is the first one and now holds the store; false when another one runs.
    bool becomePrimary();
    // Takes the store lock at once, without listening yet: usable before the application object
    // exists, so that the store can be read while the program starts. start() then finds the
    // lock held and becomes the primary. False when the lock is not taken; start() decides then.
    bool lockStoreEarly() { return lock_.tryLock() == StoreLock::Result::taken; }
    // Hands one request line to the running program; false when none took it.
    bool sendToPrimary(const std::string& request, int timeoutMs = 3000) const;
    // Runs on the main thread for every request line that arrives.
    void onRequest(std::function<void(const std::string&)> handler) {
        handler_ = std::move(handler);
    }
    // Keeps the store locked until the process exits, whenever this object goes.
    void keepStoreLockUntilExit() { lock_.keepUntilExit(); }

    const QString& socketPath() const { return socketPath_; }
    const std::filesystem::path& lockPath() const { return lock_.file(); }
    bool isListening() const { return listener_.isOpen(); }
    // Connections accepted whose request line has not arrived yet.
    std::size_t pendingConnectionCount() const { return pending_.size(); }
    static QString defaultSocketPath();

    static constexpr int kMaxRequestBytes = 256;
    static constexpr std::size_t kMaxPendingConnections = 8;
    static constexpr double kRequestDeadlineSeconds = 2.0;

  private:
    struct Connection;

    void listen();
    void stopListening();
    void accept();
    void track(int socket);
    void readRequest(Connection* connection);
    void dropOldest();
    std::unique_ptr<Connection> forget(Connection* connection);
    void drop(Connection* connection);

    QString socketPath_;
    StoreLock lock_;
    foundation::FileDescriptor listener_;
    std::unique_ptr<QSocketNotifier> listening_;
    std::vector<std::unique_ptr<Connection>> pending_;  // oldest first
    std::function<void(const std::string&)> handler_;
};

}  // namespace app
