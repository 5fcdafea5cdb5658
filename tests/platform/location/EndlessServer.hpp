#pragma once
// A web server on 127.0.0.1 that never finishes an answer: after a 200 status it either sends
// without end, as fast as the client reads, or sends one byte and then nothing. It runs on the Qt
// event loop of the test's thread.

#include <QTcpServer>
#include <cstdint>
#include <string>

namespace locationtest {

class EndlessServer : public QObject {
  public:
    enum class Manner { flood, trickle };

    explicit EndlessServer(Manner manner);
    std::string baseURL() const;  // "http://127.0.0.1:<port>"
    std::int64_t bytesSent() const { return sent_; }

  private:
    void answer(QTcpSocket* socket);
    void sendMore(QTcpSocket* socket);

    Manner manner_;
    QTcpServer server_;
    std::int64_t sent_ = 0;
};

}  // namespace locationtest
