#include "platform/ui/host/Window.hpp"

#include <QKeyEvent>
#include <QResizeEvent>

#include "platform/ui/host/HostImpl.hpp"

namespace ui {

namespace {
// Keys reach the window when no field takes them, or when the field leaves them (as Escape):
// the host closes what is on top or pages the list.
class WindowKeys : public QObject {
  public:
    WindowKeys(QWidget& window, Host& host) : QObject(&window), window_(window), host_(host) {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() != Qt::NoModifier || !host_.impl().keyPress(key->key()))
            return false;
        if (host_.needsUpdate())
            host_.update();
        return true;
    }

  private:
    QWidget& window_;
    Host& host_;
};
}  // namespace

void takeInputAsWindow(QWidget& window, Host& host) {
    window.setFocusPolicy(Qt::TabFocus);
    new WindowKeys(window, host);
}

Window::Window(std::unique_ptr<View> root, QWidget* parent) : QWidget(parent) {
    setWindowTitle("Tallowmark");
    takeInputAsWindow(*this, host_);
    setMinimumSize(int(minimumWindowWidth), int(minimumWindowHeight));
    setMaximumWidth(int(maximumWindowWidth));
    QWidget* surface = host_.surface();
    surface->setParent(this);
    surface->move(0, 0);
    resize(sizeHint());
    host_.makeForeground();
    host_.setRoot(std::move(root));
    host_.update();
}

Window::~Window() {
    // The surface belongs to the host; take it back before QWidget deletes its children.
    host_.surface()->setParent(nullptr);
}

QSize Window::sizeHint() const {
    return QSize(int(windowWidth), int(windowHeight));
}

// The content follows at once, so that no frame shows the old layout in the new size.
void Window::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    host_.resize(QSizeF(event->size()));
    if (host_.needsUpdate())
        host_.update();
}

// Without a window manager nobody activates the window; ask for the keyboard ourselves.
// The window itself takes the focus first, so that no hosted control starts editing by itself.
void Window::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    host_.makeForeground();
    setFocus(Qt::OtherFocusReason);
    activateWindow();
    raise();
}

}  // namespace ui
