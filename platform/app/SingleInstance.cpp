#include "platform/app/SingleInstance.hpp"

#include <unistd.h>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>

#include "platform/foundation/Log.hpp"

namespace app {
namespace {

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

bool answers(const QString& socketPath) {
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    if (!probe.waitForConnected(1000))
        return false;
    probe.disconnectFromServer();
    return true;
}

int remainingMs(const QDeadlineTimer& deadline) {
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

}  // namespace

SingleInstance::SingleInstance(QString socketPath, std::filesystem::path lockPath)
    : socketPath_(std::move(socketPath)), lock_(std::move(lockPath)) {}

SingleInstance::~SingleInstance() {
    for (const Pending& entry : pending_)
        foundation::MainQueue::cancel(entry.deadline);
    pending_.clear();
    if (!server_)
        return;
    // The connections go with the server; their handlers must not reach back into this object.
    for (QLocalSocket* socket : server_->findChildren<QLocalSocket*>())
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
    server_->close();
    server_.reset();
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
    QLocalServer::removeServer(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_)) {
        foundation::logError("listening for later starts on " + socketPath_.toStdString(),
                             server_->errorString().toStdString());
        server_.reset();
        return;  // run anyway; later starts find the store taken and say so
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                     [this] { accept(); });
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (pending_.size() >= kMaxPendingConnections)
            dropOldest();
        track(socket);
    }
}

void SingleInstance::track(QLocalSocket* socket) {
    QPointer<QLocalSocket> guarded(socket);
    auto deadline = foundation::MainQueue::schedule(kRequestDeadlineSeconds, [this, guarded] {
        if (guarded)
            drop(guarded);
    });
    pending_.push_back({guarded, deadline});
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket] {
        forget(socket);
        socket->deleteLater();
    });
    QObject::connect(socket, &QLocalSocket::readyRead, socket,
                     [this, socket] { readRequest(socket); });
}

void SingleInstance::readRequest(QLocalSocket* socket) {
    if (!socket->canReadLine() && socket->bytesAvailable() <= kMaxRequestBytes)
        return;
    forget(socket);
    QByteArray line = socket->readLine(kMaxRequestBytes + 2);
    if (!line.endsWith('\n')) {
        foundation::logError("request from another start", "too long; dropped");
        socket->abort();
        return;
    }
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
    if (handler_)
        handler_(line.trimmed().toStdString());
}

// The oldest connection has had the longest to speak; a later start writes its request as soon
// as it connects, so the newest are the ones worth keeping.
void SingleInstance::dropOldest() {
    QPointer<QLocalSocket> oldest = pending_.front().socket;
    if (oldest && !oldest->canReadLine())
        oldest->waitForReadyRead(0);  // a request already on its way is served, not dropped
    if (!pending_.empty() && pending_.front().socket == oldest) {
        if (oldest)
            drop(oldest);
        else
            forget(nullptr);
    }
}

void SingleInstance::forget(QLocalSocket* socket) {
    auto entry = std::find_if(pending_.begin(), pending_.end(),
                              [socket](const Pending& p) { return p.socket.data() == socket; });
    if (entry == pending_.end())
        return;
    foundation::MainQueue::cancel(entry->deadline);
    pending_.erase(entry);
}

void SingleInstance::drop(QLocalSocket* socket) {
    forget(socket);
    socket->abort();
}

bool SingleInstance::sendToPrimary(const std::string& request, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(remainingMs(deadline)))
            break;
        // The program holding the store may be a moment away from listening.
        bool notListeningYet = socket.error() == QLocalSocket::ServerNotFoundError ||
                               socket.error() == QLocalSocket::ConnectionRefusedError;
        if (!notListeningYet || deadline.hasExpired())
            return false;
        socket.abort();
        QThread::msleep(std::min(50, remainingMs(deadline)));
    }
    socket.write(QByteArray::fromStdString(request) + "\n");
    if (!socket.waitForBytesWritten(remainingMs(deadline)))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(remainingMs(deadline)))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}

}  // namespace app
