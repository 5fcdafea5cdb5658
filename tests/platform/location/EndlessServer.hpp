#pragma once
// A web server on 127.0.0.1 that never finishes an answer: after a 200 status it either sends
// without end, as fast as the client reads, or sends one byte and then nothing. Requests for a
// chosen path are held unanswered instead, until the test has them refused. It runs on the Qt
// event loop of the test's thread.

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdint>
#include <string>
#include <vector>

namespace locationtest {

class EndlessServer : public QObject {
  public:
    enum class Manner { flood, trickle };

    explicit EndlessServer(Manner manner);
    std::string baseURL() const;  // "http://127.0.0.1:<port>"
    std::int64_t bytesSent() const { return sent_; }

    // Requests whose request line holds `part` wait unanswered until refuseHeld().
    void holdToRefuse(std::string part) { refused_ = std::move(part); }
    int held() const { return static_cast<int>(held_.size()); }
    // Answers the held requests "503 Busy" and closes them.
    void refuseHeld();
    int endlessAnswers() const { return endless_; }  // begun so far
    int openAnswers() const { return open_; }        // of those, not yet closed by the client

  private:
    void answer(QTcpSocket* socket, const QByteArray& request);
    void sendMore(QTcpSocket* socket);

    Manner manner_;
    QTcpServer server_;
    std::string refused_;
    std::vector<QPointer<QTcpSocket>> held_;
    std::int64_t sent_ = 0;
    int endless_ = 0;
    int open_ = 0;
};

}  // namespace locationtest
