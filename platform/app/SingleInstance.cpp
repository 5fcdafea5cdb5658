#include "platform/app/SingleInstance.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/foundation/FileDescriptor.hpp"
#include "platform/foundation/Log.hpp"

namespace app {

using foundation::FileDescriptor;

namespace {

// Connections the system queues before the program takes them.
constexpr int kListenBacklog = 50;
// The running program's answer is "ok" and a newline; anything longer is not an answer.
constexpr std::size_t kMostAnswerBytes = 64;

QString dataHome() {
    QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    return configured.isEmpty() ? QDir::homePath() + "/.local/share" : configured;
}

QString runtimeDirectory() {
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath();
}

std::string systemError() {
    return std::strerror(errno);
}

// False when the path does not fit a socket address.
bool toSocketAddress(const QByteArray& path, sockaddr_un* address) {
    *address = {};
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof(address->sun_path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address->sun_path, path.constData(), std::size_t(path.size()));
    return true;
}

// A socket connected to the one at `path`, or none with errno set. Sends wait at most
// `timeoutMs`, the connection too when the program's queue of connections is full.
FileDescriptor connectedSocket(const QByteArray& path, int timeoutMs) {
    sockaddr_un address;
    if (!toSocketAddress(path, &address))
        return {};
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.isOpen())
        return {};
    int waitMs = std::max(1, timeoutMs);  // no limit at all would be 0
    timeval limit{waitMs / 1000, (waitMs % 1000) * 1000};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        socket.reset();
        errno = error;
    }
    return socket;
}

bool answers(const QString& socketPath) {
    return connectedSocket(QFile::encodeName(socketPath), 1000).isOpen();
}

int remainingMs(const QDeadlineTimer& deadline) {
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

bool sendAll(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t written = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        sent += std::size_t(written);
    }
    return true;
}

// The first line that arrives on `socket` before the deadline, without its newline; nothing when
// none came whole.
std::optional<std::string> firstLine(int socket, const QDeadlineTimer& deadline) {
    std::string received;
    while (received.find('\n') == std::string::npos) {
        if (received.size() >= kMostAnswerBytes)
            return std::nullopt;
        pollfd ready{socket, POLLIN, 0};
        int polled = ::poll(&ready, 1, remainingMs(deadline));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return std::nullopt;
        char buffer[kMostAnswerBytes];
        ssize_t count = ::recv(socket, buffer, kMostAnswerBytes - received.size(), 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return std::nullopt;
        received.append(buffer, std::size_t(count));
    }
    received.resize(received.find('\n'));
    return received;
}

std::string withoutSurroundingSpace(const std::string& text) {
    QByteArray bytes = QByteArray::fromStdString(text).trimmed();
    return bytes.toStdString();
}

// Where the socket is made before it is moved into place: a folder only this user can enter, so
// that no other user can connect in the moment before the socket's own permissions are set.
struct PrivateFolder {
    QByteArray path;
    explicit PrivateFolder(const QByteArray& beside) {
        QByteArray pattern =
            QFile::encodeName(QFileInfo(QFile::decodeName(beside)).absolutePath()) +
            "/.tallowmark-XXXXXX";
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~PrivateFolder() {
        if (!path.isEmpty()) {
            ::unlink((path + "/s").constData());
            ::rmdir(path.constData());
        }
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
};

// A listening socket at `path` that only this user can connect to, or none and why not.
FileDescriptor ownerOnlyListener(const QByteArray& path, std::string* why) {
    PrivateFolder folder(path);
    sockaddr_un address;
    if (folder.path.isEmpty() || !toSocketAddress(folder.path + "/s", &address)) {
        *why = systemError();
        return {};
    }
    FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    bool ready =
        listener.isOpen() &&
        ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) == 0 &&
        ::listen(listener.get(), kListenBacklog) == 0 &&
        ::rename(address.sun_path, path.constData()) == 0;
    if (!ready) {
        *why = systemError();
        return {};
    }
    return listener;
}

}  // namespace

// One later start that connected, until its request line is in.
struct SingleInstance::Connection {
    FileDescriptor socket;
    std::unique_ptr<QSocketNotifier> notifier;
    std::string received;
    foundation::MainQueue::Ticket deadline = 0;

    ~Connection() {
        notifier.reset();  // before the socket it watches is closed
    }
    // Ends the connection now. The notifier may be the one whose signal is running: it stops
    // watching at once and goes on a later turn of the main loop.
    static void retire(std::unique_ptr<Connection> connection) {
        QSocketNotifier* notifier = connection->notifier.release();
        notifier->setEnabled(false);
        QObject::disconnect(notifier, nullptr, nullptr, nullptr);
        notifier->deleteLater();
    }
};

SingleInstance::SingleInstance(QString socketPath, std::filesystem::path lockPath)
    : socketPath_(std::move(socketPath)), lock_(std::move(lockPath)) {}

SingleInstance::~SingleInstance() {
    for (const auto& connection : pending_)
        foundation::MainQueue::cancel(connection->deadline);
    pending_.clear();
    stopListening();
}

QString SingleInstance::defaultSocketPath() {
    // One program per user and data folder: the socket is named by both.
    QByteArray key = QByteArray::number(static_cast<qulonglong>(::getuid())) + ":" +
                     QDir(dataHome()).absolutePath().toUtf8();
    QString digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
    return runtimeDirectory() + "/tallowmark-" + digest + ".sock";
}

SingleInstance::Start SingleInstance::start(const std::string& request, int timeoutMs) {
    if (becomePrimary())
        return Start::primary;
    return sendToPrimary(request, timeoutMs) ? Start::handedOver : Start::unreachable;
}

bool SingleInstance::becomePrimary() {
    switch (lock_.tryLock()) {
        case StoreLock::Result::heldElsewhere:
            return false;
        case StoreLock::Result::unavailable:
            // Without the lock only a listening program tells that another one runs.
            foundation::logError("locking the data folder", lock_.error());
            if (answers(socketPath_))
                return false;
            break;
        case StoreLock::Result::taken:
            break;
    }
    listen();
    return true;
}

void SingleInstance::listen() {
    // Whoever holds the store lock is the only program of this data folder: a socket that is
    // still there was left by one that died.
    QByteArray path = QFile::encodeName(socketPath_);
    ::unlink(path.constData());
    std::string why;
    listener_ = ownerOnlyListener(path, &why);
    if (!listener_.isOpen()) {
        foundation::logError("listening for later starts on " + socketPath_.toStdString(), why);
        return;  // run anyway; later starts find the store taken and say so
    }
    listening_ = std::make_unique<QSocketNotifier>(listener_.get(), QSocketNotifier::Read);
    QObject::connect(listening_.get(), &QSocketNotifier::activated, listening_.get(),
                     [this] { accept(); });
}

void SingleInstance::stopListening() {
    if (!listener_.isOpen())
        return;
    listening_.reset();
    listener_.reset();
    ::unlink(QFile::encodeName(socketPath_).constData());
}

void SingleInstance::accept() {
    while (true) {
        int socket = ::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket >= 0) {
            if (pending_.size() >= kMaxPendingConnections)
                dropOldest();
            track(socket);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // Out of descriptors: a silent connection makes room, or else the queue waits a moment
        // instead of waking the loop again at once.
        if ((errno == EMFILE || errno == ENFILE) && !pending_.empty()) {
            drop(pending_.front().get());
            continue;
        }
        foundation::logError("taking a later start's connection", systemError());
        QSocketNotifier* notifier = listening_.get();
        notifier->setEnabled(false);
        QTimer::singleShot(100, notifier, [notifier] { notifier->setEnabled(true); });
        return;
    }
}

void SingleInstance::track(int socket) {
    auto connection = std::make_unique<Connection>();
    Connection* tracked = connection.get();
    tracked->socket.reset(socket);
    tracked->notifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    QObject::connect(tracked->notifier.get(), &QSocketNotifier::activated, tracked->notifier.get(),
                     [this, tracked] { readRequest(tracked); });
    tracked->deadline = foundation::MainQueue::schedule(kRequestDeadlineSeconds, [this, tracked] {
        tracked->deadline = 0;  // running now: nothing to cancel
        drop(tracked);
    });
    pending_.push_back(std::move(connection));
}

// Reads what has arrived, up to one line of at most kMaxRequestBytes; serves the line once it is
// whole.
void SingleInstance::readRequest(Connection* connection) {
    const std::size_t mostBytes = kMaxRequestBytes + 1;  // with its newline
    bool closed = false;
    while (connection->received.find('\n') == std::string::npos &&
           connection->received.size() < mostBytes) {
        char buffer[mostBytes];
        ssize_t count = ::recv(connection->socket.get(), buffer,
                               mostBytes - connection->received.size(), MSG_DONTWAIT);
        if (count > 0) {
            connection->received.append(buffer, std::size_t(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        closed = count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    std::size_t end = connection->received.find('\n');
    if (end == std::string::npos) {
        if (connection->received.size() >= mostBytes) {
            foundation::logError("request from another start", "too long; dropped");
            drop(connection);
        } else if (closed) {
            drop(connection);  // it went away before saying all of it
        }
        return;
    }
    std::string request = withoutSurroundingSpace(connection->received.substr(0, end));
    std::unique_ptr<Connection> served = forget(connection);
    sendAll(served->socket.get(), "ok\n");
    Connection::retire(std::move(served));
    if (handler_)
        handler_(request);
}

// The oldest connection has had the longest to speak; a later start writes its request as soon
// as it connects, so the newest are the ones worth keeping.
void SingleInstance::dropOldest() {
    Connection* oldest = pending_.front().get();
    readRequest(oldest);  // a request already on its way is served, not dropped
    if (!pending_.empty() && pending_.front().get() == oldest)
        drop(oldest);
}

std::unique_ptr<SingleInstance::Connection> SingleInstance::forget(Connection* connection) {
    auto entry = std::find_if(pending_.begin(), pending_.end(),
                              [connection](const auto& held) { return held.get() == connection; });
    if (entry == pending_.end())
        return nullptr;
    std::unique_ptr<Connection> forgotten = std::move(*entry);
    pending_.erase(entry);
    foundation::MainQueue::cancel(forgotten->deadline);
    return forgotten;
}

void SingleInstance::drop(Connection* connection) {
    if (std::unique_ptr<Connection> dropped = forget(connection))
        Connection::retire(std::move(dropped));
}

bool SingleInstance::sendToPrimary(const std::string& request, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    const QByteArray path = QFile::encodeName(socketPath_);
    FileDescriptor socket;
    while (true) {
        socket = connectedSocket(path, remainingMs(deadline));
        if (socket.isOpen())
            break;
        // The program holding the store may be a moment away from listening.
        bool notListeningYet = errno == ENOENT || errno == ECONNREFUSED;
        if (!notListeningYet || deadline.hasExpired())
            return false;
        QThread::msleep(std::min(50, remainingMs(deadline)));
    }
    return sendAll(socket.get(), request + "\n") &&
           withoutSurroundingSpace(firstLine(socket.get(), deadline).value_or("")) == "ok";
}

}  // namespace app
