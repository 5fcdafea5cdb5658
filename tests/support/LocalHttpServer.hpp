#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of code that talks to web services: each
// request is answered by the test's handler and remembered; every answer closes its connection.
// It runs on the Qt event loop of the test's thread, so tests wait with runEventsUntil().

#include <QByteArray>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct HttpRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string path;
    std::map<std::string, std::string> query;    // decoded
    std::map<std::string, std::string> headers;  // names in lower case
};

struct HttpResponse {
    HttpResponse(int status = 200, std::string contentType = "application/octet-stream",
                 QByteArray body = {})
        : status(status), contentType(std::move(contentType)), body(std::move(body)) {}

    int status = 200;
    std::string contentType = "application/octet-stream";
    QByteArray body;
    std::vector<std::pair<std::string, std::string>> headers;
};

class LocalHttpServer {
  public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    LocalHttpServer();  // listens on a free port
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void setHandler(Handler handler);
    std::string baseURL() const;  // "http://127.0.0.1:<port>"
    const std::vector<HttpRequest>& requests() const;
    int requestCount() const;
    void clearRequests();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Runs the Qt event loop, and with it the main queue's due blocks, until `done` holds. Returns
// false when it gave up (a guard against a test hanging, never a measure of speed).
bool runEventsUntil(const std::function<bool()>& done);

}  // namespace testsupport
