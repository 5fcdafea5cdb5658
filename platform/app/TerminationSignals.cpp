/*
 * Turns SIGTERM and SIGINT into a main-thread call of the terminate action: the handler writes a
 * byte into a non-blocking pipe, a notifier on the pipe's read end wakes the loop, and received
 * drains the pipe and runs the action. The destructor restores default handling and closes both
 * ends.
 */
#include "platform/app/TerminationSignals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/foundation/Log.hpp"

namespace app {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT};

// The handler only writes one byte into the pipe (async-signal-safe); the main loop reads it.
int signalPipe[2] = {-1, -1};

void onEndingSignal(int) {
    // write may set errno; restoring it keeps the errno of the interrupted code intact.
    int saved = errno;
    char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void TerminationSignals::ignoreFileSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
}

TerminationSignals::TerminationSignals(std::function<void()> terminate)
    : terminate_(std::move(terminate)) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        foundation::logError("Could not watch for the end of the session", std::strerror(errno));
        // Without the pipe no handler is installed, so both signals keep their default effect.
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { received(); });
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kEndingSignals)
        sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    for (int number : kEndingSignals)
        std::signal(number, SIG_DFL);
    notifier_.reset();
    for (int& fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::received() {
    char bytes[16];
    // Signals that arrived before this wake are emptied together and end in one terminate call.
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    foundation::logInfo("asked to end: saving, then ending");
    if (terminate_)
        terminate_();
}

}  // namespace app
