#pragma once
// How the program meets the signals its surroundings send. A write past the file-size limit
// (`ulimit -f`) must fail with EFBIG like a write to a full disk, so that the store reports it and
// tries again: SIGXFSZ would otherwise end the process with every unsaved change in it. A
// SIGTERM or SIGINT (a logout, a service manager, Ctrl-C) ends the program through `terminate`,
// run on the main thread, so that it winds down as after a closed window.

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace app {

class TerminationSignals : public QObject {
  public:
    // Safe to call before anything opens a file; lasts for the whole process.
    static void ignoreFileSizeLimit();

    // Only one instance at a time; it restores the default handling when it goes.
    explicit TerminationSignals(std::function<void()> terminate);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

  private:
    void received();

    std::function<void()> terminate_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace app
