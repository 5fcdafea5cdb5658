/*
 * Carries out the test server that starts a 200 answer and never completes it. The constructor
 * listens on a loopback port and answers only the first readyRead of each connection. answer holds
 * the socket for refuseHeld, writes one byte for the trickle manner, or starts the flood, where
 * each bytesWritten signal calls sendMore for another chunk.
 */
#include "EndlessServer.hpp"

#include <QTcpSocket>

namespace locationtest {

namespace {

constexpr qint64 kChunk = 64 * 1024;

}  // namespace

EndlessServer::EndlessServer(Manner manner) : manner_(manner) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            // A socket may signal readyRead again; the answered property lets later reads only
            // drain the data.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray request = socket->readAll();
                if (socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                answer(socket, request);
            });
        }
    });
}

std::string EndlessServer::baseURL() const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort());
}

void EndlessServer::answer(QTcpSocket* socket, const QByteArray& request) {
    const QByteArray requestLine = request.left(request.indexOf("\r\n"));
    // Only the request line is searched, not the headers.
    if (!refused_.empty() && requestLine.contains(refused_.c_str())) {
        held_.push_back(socket);
        return;
    }
    ++endless_;
    ++open_;
    QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { --open_; });
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
    if (manner_ == Manner::trickle) {
        socket->write("{");
        ++sent_;
        return;
    }
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                     [this, socket] { sendMore(socket); });
    sendMore(socket);
}

void EndlessServer::refuseHeld() {
    for (const auto& socket : held_) {
        if (!socket)
            continue;
        socket->write("HTTP/1.1 503 Busy\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }
    held_.clear();
}

void EndlessServer::sendMore(QTcpSocket* socket) {
    // Writing only while no more than one chunk waits keeps the buffer bounded, so the flood goes
    // only as fast as the client reads.
    if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > kChunk)
        return;
    socket->write(QByteArray(kChunk, ' '));
    sent_ += kChunk;
}

}  // namespace locationtest
