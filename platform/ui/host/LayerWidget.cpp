// The widget of one layer: draws the layer's tree over its backdrop and hands mouse input to
// the host's touch routing.

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/host/HostImpl.hpp"

namespace ui {

// The widget covers the host from its origin. Touch events are not accepted, so input reaches the
// mouse handlers below, which feed the host's touch router. The widget never takes keyboard focus
// itself.
LayerWidget::LayerWidget(HostImpl& host, Layer& layer, QWidget* parent)
    : QWidget(parent), host_(host), layer_(layer) {
    setGeometry(QRect(QPoint(0, 0), host.size.toSize()));
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setFocusPolicy(Qt::NoFocus);
}

// The backdrop depends on the layer kind. Root and cover fill only the layer rect, while sheets
// and alerts dim the whole widget. A menu draws no backdrop. The tree is painted over the
// backdrop, and the animator's departing content is painted after the tree.
void LayerWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    bool dark = currentAppearance() == Appearance::dark;
    QColor background = dark ? QColor(0, 0, 0) : QColor(255, 255, 255);
    switch (layer_.kind) {
        case Layer::Kind::root:
        case Layer::Kind::cover:
            painter.fillRect(layer_.rect, background);
            break;
        case Layer::Kind::sheet: {
            painter.fillRect(rect(), QColor(0, 0, 0, 90));
            QPainterPath card;
            // The card is 20 points taller than the layer rect, so its lower rounded corners fall
            // below the rect and only the top corners show.
            card.addRoundedRect(layer_.rect.adjusted(0, 0, 0, 20), 10, 10);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(card, background);
            // The clip keeps the tree and any departing content inside the card. The grabber, 36
            // by 5 and centred 5 points below the top, is drawn last over them.
            painter.setClipPath(card);
            QRectF grabber(layer_.rect.center().x() - 18, layer_.rect.top() + 5, 36, 5);
            painter.setBrush(QColor(128, 128, 128, 120));
            painter.setPen(Qt::NoPen);
            if (layer_.tree)
                layer_.tree->paint(painter);
            host_.animator.paintDeparting(layer_, painter);
            painter.drawRoundedRect(grabber, 2.5, 2.5);
            // The return keeps the shared tail below from painting the tree a second time.
            return;
        }
        case Layer::Kind::alert:
            painter.fillRect(rect(), QColor(0, 0, 0, 70));
            break;
        case Layer::Kind::menu:
            break;
    }
    if (layer_.tree)
        layer_.tree->paint(painter);
    host_.animator.paintDeparting(layer_, painter);
}

void LayerWidget::mousePressEvent(QMouseEvent* event) {
    host_.touches.down(event->position());
}
void LayerWidget::mouseMoveEvent(QMouseEvent* event) {
    host_.touches.move(event->position());
}
void LayerWidget::mouseReleaseEvent(QMouseEvent* event) {
    host_.touches.up(event->position());
}
void LayerWidget::wheelEvent(QWheelEvent* event) {
    // A pixel delta is used when the device gives one. Otherwise each 120-unit wheel notch becomes
    // 48 points. The sign is flipped, so one notch toward the user (angle -120) gives +48.
    double delta = event->pixelDelta().isNull() ? -event->angleDelta().y() / 120.0 * 48
                                                : -double(event->pixelDelta().y());
    host_.touches.wheel(event->position(), delta);
}

}  // namespace ui
