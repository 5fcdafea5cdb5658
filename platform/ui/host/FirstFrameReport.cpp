#include "platform/ui/host/FirstFrameReport.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include <unistd.h>

namespace ui {

namespace {

void writeNow(int fd) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::string line = std::to_string(std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec) + "\n";
    while (::write(fd, line.data(), line.size()) < 0 && errno == EINTR) {
    }
    ::close(fd);
}

// A paint of the window or of any widget inside it belongs to the frame being drawn; the frame
// reaches the display in the same pass, so the time is taken on the next turn of the event loop.
class FirstPaintWatch : public QObject {
  public:
    FirstPaintWatch(QWidget& window, int fd) : QObject(&window), window_(window), fd_(fd) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && fd_ >= 0 && watched->isWidgetType() &&
            (watched == &window_ || window_.isAncestorOf(static_cast<QWidget*>(watched)))) {
            int fd = std::exchange(fd_, -1);
            QMetaObject::invokeMethod(
                this,
                [this, fd] {
                    writeNow(fd);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

  private:
    QWidget& window_;
    int fd_;
};

}  // namespace

void reportFirstFrameWhenAsked(QWidget& window) {
    const char* text = std::getenv(kFirstFrameFdVariable);
    if (!text || !*text)
        return;
    char* end = nullptr;
    long fd = std::strtol(text, &end, 10);
    if (*end != '\0' || fd < 0)
        return;
    unsetenv(kFirstFrameFdVariable);  // not handed on to anything the program starts
    auto* watch = new FirstPaintWatch(window, int(fd));
    QCoreApplication::instance()->installEventFilter(watch);
}

}  // namespace ui
