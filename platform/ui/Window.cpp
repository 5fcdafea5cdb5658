#include "platform/ui/Window.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace ui {

namespace {
const int bezel = 14;
const double outerRadius = 56;
const double screenRadius = 44;
}  // namespace

Window::Window(std::unique_ptr<View> root, QWidget* parent) : QWidget(parent) {
    setWindowTitle("Tallowmark");
    setFocusPolicy(Qt::StrongFocus);
    QWidget* surface = host_.surface();
    surface->setParent(this);
    surface->move(bezel, bezel);
    setFixedSize(surface->width() + 2 * bezel, surface->height() + 2 * bezel);
    // The screen's own rounded corners.
    QPainterPath screen;
    screen.addRoundedRect(QRectF(surface->rect()), screenRadius, screenRadius);
    surface->setMask(QRegion(screen.toFillPolygon().toPolygon()));
    host_.makeForeground();
    host_.setRoot(std::move(root));
    host_.update();
}

Window::~Window() {
    // The surface belongs to the host; take it back before QWidget deletes its children.
    host_.surface()->setParent(nullptr);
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

void Window::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().window());
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), outerRadius, outerRadius);
    painter.fillPath(frame, QColor(28, 28, 30));
}

}  // namespace ui
