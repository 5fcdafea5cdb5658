#pragma once
// One running program per user and data folder. The first start listens on a local socket that
// only its user can open; a later start hands its request to it and exits.

#include <QLocalServer>
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>
#include <string>

namespace app {

class SingleInstance {
  public:
    explicit SingleInstance(QString socketPath = defaultSocketPath());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this start is the first one and now listens; false when another one runs.
    bool becomePrimary();
    // Hands one request line to the running program; false when none took it.
    bool sendToPrimary(const std::string& request, int timeoutMs = 3000) const;
    // Runs on the main thread for every request line that arrives.
    void onRequest(std::function<void(const std::string&)> handler) {
        handler_ = std::move(handler);
    }

    const QString& socketPath() const { return socketPath_; }
    static QString defaultSocketPath();

    static constexpr int kMaxRequestBytes = 256;

  private:
    void accept();

    QString socketPath_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void(const std::string&)> handler_;
};

}  // namespace app
