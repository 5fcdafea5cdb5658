#include "platform/app/SingleInstance.hpp"

#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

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

}  // namespace

SingleInstance::SingleInstance(QString socketPath) : socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
}

QString SingleInstance::defaultSocketPath() {
    // One program per user and data folder: the socket is named by both.
    QByteArray key = QByteArray::number(static_cast<qulonglong>(::getuid())) + ":" +
                     QDir(dataHome()).absolutePath().toUtf8();
    QString digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
    return runtimeDirectory() + "/tallowmark-" + digest + ".sock";
}

bool SingleInstance::becomePrimary() {
    // Two starts at the same moment must not both decide they are first.
    QLockFile lock(socketPath_ + ".lock");
    if (!lock.tryLock(5000)) {
        foundation::logError("single-instance lock", lock.error() == QLockFile::LockFailedError
                                                         ? "held by another start"
                                                         : "cannot be created");
    }
    QLocalSocket probe;
    probe.connectToServer(socketPath_);
    if (probe.waitForConnected(1000)) {
        probe.disconnectFromServer();
        return false;
    }
    QLocalServer::removeServer(socketPath_);  // a socket left behind by a program that died
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_)) {
        foundation::logError("listening for later starts on " + socketPath_.toStdString(),
                             server_->errorString().toStdString());
        server_.reset();
        return true;  // run anyway; later starts will open windows of their own
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                     [this] { accept(); });
    return true;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine() && socket->bytesAvailable() <= kMaxRequestBytes)
                return;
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
        });
    }
}

bool SingleInstance::sendToPrimary(const std::string& request, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(QByteArray::fromStdString(request) + "\n");
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}

}  // namespace app
