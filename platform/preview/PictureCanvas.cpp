/*
 * Shows markup_'s picture under a scale and an origin. fit() picks the scale that shows the whole
 * picture centred, zoomBy changes it around a fixed point, and keepInside keeps the picture
 * centred or covering the view. Left-button drags either pan the origin or, with the pen on, add a
 * stroke to markup_ in picture coordinates through toPicture. fitted_ records whether the view
 * sits at the fitted scale, which decides what a resize or a double click does.
 */
#include "platform/preview/PictureCanvas.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace preview {

namespace {
constexpr double maximumZoom = 8;  // times the fitted size
}

PictureView::PictureView(QWidget* parent, Markup& markup) : QWidget(parent), markup_(markup) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is held, which is when a stroke or a pan
    // is under way.
    setMouseTracking(false);
}

void PictureView::setPen(bool on, QColor color) {
    pen_ = on;
    color_ = color;
    setCursor(on ? Qt::CrossCursor : Qt::OpenHandCursor);
}

double PictureView::fitScale() const {
    const QImage& picture = markup_.picture();
    if (picture.isNull() || width() <= 0 || height() <= 0)
        return 1;
    // The smaller ratio fits the whole picture: 800 × 600 in a 400 × 400 view gives 0.5.
    return std::min(width() / double(picture.width()), height() / double(picture.height()));
}

void PictureView::fit() {
    scale_ = fitScale();
    const QImage& picture = markup_.picture();
    origin_ = QPointF((width() - picture.width() * scale_) / 2,
                      (height() - picture.height() * scale_) / 2);
    fitted_ = true;
    update();
}

// A picture smaller than the view stays centred; a larger one cannot be moved off its edges.
void PictureView::keepInside() {
    const QImage& picture = markup_.picture();
    auto clampAxis = [](double origin, double shown, double room) {
        if (shown <= room)
            return (room - shown) / 2;
        // For a picture larger than the view, the origin stays between room - shown and 0, so no
        // gap shows at either edge.
        return std::clamp(origin, room - shown, 0.0);
    };
    origin_.setX(clampAxis(origin_.x(), picture.width() * scale_, width()));
    origin_.setY(clampAxis(origin_.y(), picture.height() * scale_, height()));
}

void PictureView::zoomBy(double factor, QPointF around) {
    double fitted = fitScale();
    // The scale stays between the fitted one and eight times it, so zooming out stops at fit.
    double next = std::clamp(scale_ * factor, fitted, fitted * maximumZoom);
    QPointF onPicture = toPicture(around);
    scale_ = next;
    // Keeps the picture point under `around` in place: at scale 1 and origin 0, doubling around
    // (100, 100) moves the origin to (-100, -100).
    origin_ = around - onPicture * scale_;
    fitted_ = next == fitted;
    keepInside();
    update();
}

QPointF PictureView::toPicture(QPointF widgetPoint) const {
    // Zero before the first layout, when no point can be mapped.
    return scale_ > 0 ? (widgetPoint - origin_) / scale_ : QPointF();
}

void PictureView::resizeEvent(QResizeEvent*) {
    // A fitted view refits to the new size; a zoomed one keeps its scale, clamped to the new
    // fitted range, around the centre.
    if (fitted_ || scale_ <= 0)
        fit();
    else
        zoomBy(1, QPointF(width() / 2.0, height() / 2.0));
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(24, 24, 26));
    if (markup_.picture().isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(origin_);
    painter.scale(scale_, scale_);
    painter.drawImage(QPointF(0, 0), markup_.picture());
    drawStrokes(painter, markup_.strokes());
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    lastPoint_ = event->position();
    if (pen_) {
        drawing_ = true;
        // Points are given in picture coordinates, and strokes are painted under the same
        // transform as the picture, so they move with it through zoom and pan.
        markup_.beginStroke(toPicture(event->position()), color_);
    } else {
        panning_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
    update();
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    if (drawing_) {
        markup_.extendStroke(toPicture(event->position()));
    } else if (panning_) {
        origin_ += event->position() - lastPoint_;
        // Any pan leaves the fitted state, so a later resize keeps the moved view.
        fitted_ = false;
        keepInside();
    }
    lastPoint_ = event->position();
    update();
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (drawing_) {
        markup_.extendStroke(toPicture(event->position()));
        markup_.endStroke();
        drawing_ = false;
        update();
        if (strokeFinished_)
            strokeFinished_();
    }
    if (panning_) {
        panning_ = false;
        setCursor(Qt::OpenHandCursor);
    }
}

void PictureView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (pen_)
        return;
    // From the fitted view this zooms 2.5 times around the pointer; from any other it returns to
    // fit.
    if (fitted_)
        zoomBy(2.5, event->position());
    else
        fit();
}

void PictureView::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units and multiplies the scale by 1.25; a notch back divides it by
    // 1.25.
    double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(1.25, steps), event->position());
    // Accepted even without vertical steps, so the wheel never reaches a parent widget.
    event->accept();
}

}  // namespace preview
