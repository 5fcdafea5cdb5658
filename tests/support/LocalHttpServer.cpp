/*
 * Serves HTTP/1.1 on the loopback address: each connection's bytes build up until the blank line
 * that ends the head, then the head is parsed into an HttpRequest, stored, passed to the handler,
 * and the serialized answer is written before the socket closes. Request bodies are never read.
 * runEventsUntil drives the Qt loop and the main queue, so the server's socket signals fire while
 * a test waits.
 */
#include "support/LocalHttpServer.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "platform/foundation/MainQueue.hpp"

namespace testsupport {

namespace {

// Any status not listed gets the generic phrase "Status"; clients go by the number.
const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// Splitting on '\n' and trimming handles "\r\n" line ends. For "GET /a?b=1 HTTP/1.1" the method is
// GET and the target is /a?b=1; prefixing a host lets QUrl split this into the path "/a" and the
// query {b: "1"}. Header lines without a colon, or starting with one, are skipped, and a repeated
// header name keeps its last value.
HttpRequest parseHead(const QByteArray& head) {
    HttpRequest request;
    auto lines = head.split('\n');
    auto first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0).toStdString();
    request.target = first.value(1).toStdString();
    QUrl url(QString::fromStdString("http://localhost" + request.target));
    request.path = url.path().toStdString();
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        request.query[name.toStdString()] = value.toStdString();
    for (int i = 1; i < lines.size(); ++i) {
        auto line = lines[i].trimmed();
        auto colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        request.headers[line.left(colon).trimmed().toLower().toStdString()] =
            line.mid(colon + 1).trimmed().toStdString();
    }
    return request;
}

// Content-Length comes from the body's size, and "Connection: close" matches the disconnect after
// each answer. Extra headers follow the fixed ones, so one named Content-Type would be sent twice.
QByteArray serialize(const HttpResponse& response) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + " " + reason(response.status) + "\r\n";
    out += "Content-Type: " + QByteArray::fromStdString(response.contentType) + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto& [name, value] : response.headers)
        out += QByteArray::fromStdString(name + ": " + value + "\r\n");
    out += "\r\n";
    out += response.body;
    return out;
}

}  // namespace

struct LocalHttpServer::Impl {
    QTcpServer server;
    // Until setHandler is called, every request gets a 404 with the body "none".
    Handler handler = [](const HttpRequest&) { return HttpResponse{404, "text/plain", "none"}; };
    std::vector<HttpRequest> requests;

    void accept(QTcpSocket* socket) {
        // One buffer per connection, shared with the lambda so that it lives as long as the socket
        // does.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            auto end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            auto request = parseHead(buffer->left(end));
            // Clearing drops everything after the blank line as well, so a request body is never
            // kept.
            buffer->clear();
            requests.push_back(request);
            socket->write(serialize(handler(request)));
            socket->disconnectFromHost();
        });
        // With the socket as context, the read handler goes away with the socket once it is
        // deleted after disconnecting.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

LocalHttpServer::LocalHttpServer() : impl_(std::make_unique<Impl>()) {
    // Takes every pending connection each time the signal fires, since several may be waiting.
    QObject::connect(&impl_->server, &QTcpServer::newConnection, &impl_->server, [this] {
        while (auto* socket = impl_->server.nextPendingConnection())
            impl_->accept(socket);
    });
    // Port 0 lets the system pick a free port, which baseURL then reads from the server.
    impl_->server.listen(QHostAddress::LocalHost, 0);
}

LocalHttpServer::~LocalHttpServer() = default;

void LocalHttpServer::setHandler(Handler handler) {
    impl_->handler = std::move(handler);
}

std::string LocalHttpServer::baseURL() const {
    return "http://127.0.0.1:" + std::to_string(impl_->server.serverPort());
}

const std::vector<HttpRequest>& LocalHttpServer::requests() const {
    return impl_->requests;
}
int LocalHttpServer::requestCount() const {
    return static_cast<int>(impl_->requests.size());
}
void LocalHttpServer::clearRequests() {
    impl_->requests.clear();
}

bool runEventsUntil(const std::function<bool()>& done) {
    // The 30-second guard applies to the whole wait, not to each pass of the loop.
    QDeadlineTimer guard(30000);
    QTimer tick;  // keeps the wait below from blocking forever when nothing else wakes it
    tick.start(20);
    while (!done()) {
        if (guard.hasExpired())
            return false;
        // The call blocks until some event arrives; the 20 ms tick ensures one does, so `done` and
        // the guard are checked again.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // After each pass, the main queue's due blocks run, so handlers that post to it complete
        // as well.
        foundation::MainQueue::runPending();
    }
    return true;
}

}  // namespace testsupport
