// Drawing effects (opacity, rotation, clipping, shadow) and touch areas of gesture modifiers.

#include <QImage>
#include <QPainter>
#include <cmath>

#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/detail/Animator.hpp"

namespace ui {

namespace {
// The child's silhouette in the shadow colour, softened by drawing it spread over the radius.
void drawShadow(QPainter& painter, Node& child, const QRectF& frame, const QColor& color,
                double radius, QPointF offset) {
    double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Room for the spread copies: a radius of 3.2 gives ceil(3.2) + 1 = 5 points on each side.
    double margin = std::ceil(radius) + 1;
    QRectF area = frame.adjusted(-margin, -margin, margin, margin);
    QSize pixels = (area.size() * ratio).toSize();
    // An empty image, or one over 4096 pixels on a side, is skipped, so a huge frame allocates
    // nothing.
    if (pixels.isEmpty() || pixels.width() > 4096 || pixels.height() > 4096)
        return;
    QImage silhouette(pixels, QImage::Format_ARGB32_Premultiplied);
    silhouette.setDevicePixelRatio(ratio);
    silhouette.fill(Qt::transparent);
    {
        QPainter p(&silhouette);
        p.translate(-area.topLeft());
        child.paint(p);
        // SourceIn keeps the colour only where the child left alpha, turning its drawing into a
        // flat silhouette.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(area, color);
    }
    // A blurred shadow is drawn as four copies, each at a quarter of the opacity; with no radius,
    // one copy is drawn at full opacity.
    int steps = radius > 0 ? 4 : 1;
    painter.save();
    painter.setOpacity(painter.opacity() / steps);
    for (int i = 0; i < steps; ++i) {
        // Copies grow by radius / 8 per step: a radius of 8 spreads them by 0, 1, 2 and 3 points.
        double spread = radius * (double(i) / steps) / 2;
        QRectF target =
            QRectF(area.topLeft() + offset, area.size()).adjusted(-spread, -spread, spread, spread);
        painter.drawImage(target, silhouette);
    }
    painter.restore();
}
}  // namespace

// Opacity and rotation change gradually in animated updates.
void DrawNode::placeChildren() {
    // The set values are shown as they are unless an animator eases them.
    shownOpacity_ = opacity;
    shownRotation_ = rotation;
    if (Animator* animator = animatorOf(env_)) {
        auto animation = animator->animationFor(env_);
        shownOpacity_ = animator->value(identity_, MotionSlot::opacity, opacity, animation);
        shownRotation_ = animator->value(identity_, MotionSlot::rotation, rotation, animation);
    }
    PassNode::placeChildren();
}

void DrawNode::draw(QPainter& painter) {
    // When the composed path has drawn the node, nothing more is painted here.
    if (drawComposed(painter))
        return;
    drawClipped(painter);
}

void DrawNode::drawClipped(QPainter& painter) {
    // Save and restore keep the opacity, rotation and clip set below to this node's drawing.
    painter.save();
    if (shownOpacity_ < 1)
        painter.setOpacity(painter.opacity() * std::max(0.0, shownOpacity_));
    if (shownRotation_ != 0) {
        // The rotation turns about the frame's centre, not the painter's origin.
        QPointF centre = frame_.center();
        painter.translate(centre);
        painter.rotate(shownRotation_);
        painter.translate(-centre);
    }
    // The shadow follows the rotation but is drawn before the clip, so the outline does not cut it
    // off.
    if (shadowColor) {
        QColor color = shadowColor->resolve();
        if (color.alpha() > 0)
            drawShadow(painter, child(), frame_, color, shadowRadius, shadowOffset);
    }
    if (clip)
        clipToOutline(painter);
    child().paint(painter);
    painter.restore();
}

void DrawNode::clipToOutline(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(clipPath(), Qt::IntersectClip);
}

bool GestureNode::hitsContent(QPointF point) const {
    // Without a content shape nothing hits; otherwise the shape built from the current frame
    // decides.
    return contentShape && contentShape(frame_).contains(point);
}

}  // namespace ui
