#include "platform/ui/host/AfterFirstFrame.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <utility>

namespace ui {

namespace {

// Watches the application's events until a paint reaches the window; the work then runs once
// the frame has been handed to the display, on a later turn. It is posted at the lowest priority,
// so that what the frame's own paint queued (its report to a start-up measurement, the widgets'
// follow-up events) runs before it rather than waiting for it.
class FirstFrameWork : public QObject {
  public:
    FirstFrameWork(QWidget& window, std::function<void()> work)
        : QObject(&window), window_(window), work_(std::move(work)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_ && watched->isWidgetType() &&
            (watched == &window_ || window_.isAncestorOf(static_cast<QWidget*>(watched)))) {
            painted_ = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QCoreApplication::postEvent(this, new QEvent(kRunEvent), Qt::LowEventPriority);
        }
        return false;
    }

  protected:
    void customEvent(QEvent* event) override {
        if (event->type() != kRunEvent || !work_)
            return;
        std::function<void()> work = std::move(work_);
        work_ = nullptr;
        deleteLater();
        work();
    }

  private:
    static constexpr QEvent::Type kRunEvent = QEvent::Type(QEvent::User + 1);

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
