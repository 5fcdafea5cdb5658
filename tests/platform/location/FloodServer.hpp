#pragma once
// A web server on 127.0.0.1, on a thread of its own, whose answers never end: after a 200 status
// it sends as fast as each client takes, so unlike EndlessServer it outruns a program whose main
// thread is busy. It sees when a client has stopped reading (the client's receive window is shut
// and nothing more can be sent) and when a client has hung up.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace locationtest {

class FloodServer {
  public:
    FloodServer();  // listens on a free port
    ~FloodServer();
    FloodServer(const FloodServer&) = delete;
    FloodServer& operator=(const FloodServer&) = delete;

    std::string baseURL() const;  // "http://127.0.0.1:<port>"

    // Blocks the calling thread, as a busy main thread would, until `clients` answers are each
    // held back or hung up by their client, or `atMost` bytes have been sent in all; the bytes
    // sent by then.
    std::int64_t sentWhileBusy(int clients, std::int64_t atMost);

    std::int64_t bytesSent() const;
    int answers() const;  // connections answered so far
    int hangUps() const;  // of those, closed by their client

  private:
    struct Connection;
    void serve();
    void step(Connection& connection);

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t sent_ = 0;
    int answers_ = 0;
    int hangUps_ = 0;
    int heldBack_ = 0;
    std::thread thread_;
};

}  // namespace locationtest
