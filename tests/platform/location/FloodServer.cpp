/*
 * Runs a poll loop on its own thread that accepts loopback connections, waits for each request's
 * blank line and then sends an endless body in chunks until the client stops reading or hangs up.
 * The counters live under mutex_ and are announced through changed_ after each loop turn;
 * sentWhileBusy waits on them. A byte on the wake pipe ends the loop, and the destructor sends it
 * before joining.
 */
#include "FloodServer.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace locationtest {

namespace {

constexpr std::size_t kBodyChunk = 64 * 1024;
constexpr int kSendsPerTurn = 64;  // then the other connections have their turn
constexpr int kLookAgainMs = 5;
const std::string kFloodHead =
    "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";

// The client's receive window is shut: it has stopped taking what was sent.
bool receiveWindowShut(int fd) {
    tcp_info info{};
    socklen_t size = sizeof info;
    // tcpi_snd_wnd is the window the peer last advertised, and 0 means nothing more may be sent. A
    // failed getsockopt counts as not shut.
    return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_snd_wnd == 0;
}

}  // namespace

// State used only on the server thread: the request bytes gathered so far, whether the head went
// out, whether the last send met a shut window, and whether to close.
struct FloodServer::Connection {
    int fd = -1;
    std::string request;
    bool answering = false;
    bool heldBack = false;
    bool closed = false;
};

FloodServer::FloodServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address starts with port 0, so bind takes a free port that getsockname reads back; if
    // any step fails, port_ stays 0.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener_, 16) == 0 &&
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
    if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0)
        wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { serve(); });
}

FloodServer::~FloodServer() {
    (void)::write(wake_[1], "x", 1);
    thread_.join();
    for (int fd : {listener_, wake_[0], wake_[1]})
        ::close(fd);
}

std::string FloodServer::baseURL() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::int64_t FloodServer::sentWhileBusy(int clients, std::int64_t atMost) {
    std::unique_lock lock(mutex_);
    // The guard keeps a broken client from hanging the test; it is no measure of time.
    changed_.wait_for(lock, std::chrono::seconds(30),
                      [&] { return heldBack_ + hangUps_ >= clients || sent_ >= atMost; });
    return sent_;
}

std::int64_t FloodServer::bytesSent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

int FloodServer::answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
}

int FloodServer::hangUps() const {
    std::lock_guard lock(mutex_);
    return hangUps_;
}

void FloodServer::serve() {
    std::vector<Connection> connections;
    for (;;) {
        // The wake pipe and listener always hold indexes 0 and 1, so watched[0] carries the stop
        // signal.
        std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const auto& connection : connections)
            watched.push_back({connection.fd, POLLIN, 0});
        // Nothing wakes a sender when its client's window shuts, so it looks again shortly.
        ::poll(watched.data(), watched.size(), kLookAgainMs);
        if (watched[0].revents != 0)
            break;
        while (true) {
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                break;
            int sendBuffer = 16 * 1024;  // keeps what waits in the kernel small
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
            connections.emplace_back().fd = fd;
        }
        for (auto& connection : connections)
            step(connection);
        int heldBack = 0;
        for (auto& connection : connections) {
            heldBack += connection.heldBack;
            if (connection.closed)
                ::close(connection.fd);
        }
        std::erase_if(connections, [](const Connection& c) { return c.closed; });
        {
            std::lock_guard lock(mutex_);
            heldBack_ = heldBack;
        }
        changed_.notify_all();
    }
    for (auto& connection : connections)
        ::close(connection.fd);
}

void FloodServer::step(Connection& connection) {
    char incoming[4096];
    ssize_t got = ::recv(connection.fd, incoming, sizeof incoming, MSG_DONTWAIT);
    // recv returning 0 means the client closed; any error other than "would block" also ends the
    // connection.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        connection.closed = true;
    } else if (got > 0 && !connection.answering) {
        connection.request.append(incoming, static_cast<std::size_t>(got));
        if (connection.request.find("\r\n\r\n") != std::string::npos) {
            // The head goes out once, when the gathered bytes first hold the blank line; a short
            // send closes the connection without counting an answer.
            connection.answering = ::send(connection.fd, kFloodHead.data(), kFloodHead.size(),
                                          MSG_NOSIGNAL) == static_cast<ssize_t>(kFloodHead.size());
            connection.closed = !connection.answering;
            std::lock_guard lock(mutex_);
            answers_ += connection.answering;
        }
    }
    static const std::string body(kBodyChunk, ' ');
    // At most 64 chunks of 64 KiB, 4 MiB, per turn, so one connection cannot starve the others or
    // delay the wake check.
    for (int i = 0; connection.answering && !connection.closed && i < kSendsPerTurn; ++i) {
        ssize_t sent = ::send(connection.fd, body.data(), body.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            connection.heldBack = false;
            std::lock_guard lock(mutex_);
            sent_ += sent;
            continue;
        }
        // A full buffer alone is not held back; only a shut receive window counts, so a slow
        // client that still reads is not reported.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            connection.heldBack = receiveWindowShut(connection.fd);
        else
            connection.closed = true;
        break;
    }
    // Only a connection that was answered counts as a hang-up, and it stops counting as held back.
    if (connection.closed && connection.answering) {
        connection.heldBack = false;
        std::lock_guard lock(mutex_);
        ++hangUps_;
    }
}

}  // namespace locationtest
