#include "platform/ui/host/FirstFrameWatch.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include <unistd.h>

#include "platform/foundation/StartGate.hpp"

namespace ui {

namespace {

// The descriptor the measurement asked the time on, taken out of the environment so that
// nothing the program starts inherits the request; -1 when none was asked.
int askedReportDescriptor() {
    const char* text = std::getenv(kFirstFrameFdVariable);
    if (!text || !*text)
        return -1;
    char* end = nullptr;
    long fd = std::strtol(text, &end, 10);
    unsetenv(kFirstFrameFdVariable);
    if (*end != '\0' || fd < 0 || fd > INT_MAX)
        return -1;
    return int(fd);
}

void writeNowAndClose(int fd) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::string line = std::to_string(std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec) + "\n";
    while (::write(fd, line.data(), line.size()) < 0 && errno == EINTR) {
    }
    ::close(fd);
}

class FirstFrameWatch : public QObject {
  public:
    FirstFrameWatch(QWidget& window, int reportFd)
        : QObject(&window), window_(window), reportFd_(reportFd) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_ && watched->isWidgetType() &&
            (watched == &window_ || window_.isAncestorOf(static_cast<QWidget*>(watched)))) {
            painted_ = true;
            QCoreApplication::instance()->removeEventFilter(this);
            // The gate's work is posted at the lowest priority: what the frame's paint queued (the
            // report among it) runs first, and none of that work stands between the frame and its
            // report.
            QCoreApplication::postEvent(this, new QEvent(kReportEvent));
            QCoreApplication::postEvent(this, new QEvent(kOpenGateEvent), Qt::LowEventPriority);
        }
        return false;
    }

  protected:
    void customEvent(QEvent* event) override {
        if (event->type() == kReportEvent && reportFd_ >= 0) {
            writeNowAndClose(std::exchange(reportFd_, -1));
        } else if (event->type() == kOpenGateEvent) {
            deleteLater();
            foundation::StartGate::open();
        }
    }

  private:
    static constexpr QEvent::Type kReportEvent = QEvent::Type(QEvent::User + 1);
    static constexpr QEvent::Type kOpenGateEvent = QEvent::Type(QEvent::User + 2);

    QWidget& window_;
    int reportFd_;
    bool painted_ = false;
};

}  // namespace

void watchFirstFrame(QWidget& window) {
    auto* watch = new FirstFrameWatch(window, askedReportDescriptor());
    QCoreApplication::instance()->installEventFilter(watch);
    foundation::StartGate::openAtTheLatestIn(foundation::StartGate::kLongestHoldSeconds);
}

}  // namespace ui
