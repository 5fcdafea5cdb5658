#include "platform/ui/host/AfterFirstFrame.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace ui {

namespace {

// Watches the application's events until a paint reaches the window; the work then runs once
// the frame has been handed to the display, on a later turn.
class FirstFrameWork : public QObject {
  public:
    FirstFrameWork(QWidget& window, std::function<void()> work)
        : QObject(&window), window_(window), work_(std::move(work)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_ && watched->isWidgetType() &&
            (watched == &window_ || window_.isAncestorOf(static_cast<QWidget*>(watched)))) {
            painted_ = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                std::function<void()> work = std::move(work_);
                deleteLater();
                work();
            });
        }
        return false;
    }

  private:
    QWidget& window_;
    std::function<void()> work_;
    bool painted_ = false;
};

}  // namespace

void afterFirstFrame(QWidget& window, std::function<void()> work) {
    auto* watch = new FirstFrameWork(window, std::move(work));
    QCoreApplication::instance()->installEventFilter(watch);
}

}  // namespace ui
