/*
 * Defines the shape constructors and the node that measures, animates and paints them. Every shape
 * is a function from a frame rectangle to a QPainterPath, so one shape fits any size it is laid
 * out at. fill and stroke wrap the same function in new nodes that carry a colour. ShapeNode asks
 * the animator during placement which colours to show, then paints the path with them, and hit
 * testing uses the same path.
 */
#include "platform/ui/core/Shape.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/detail/Animator.hpp"

#include "platform/ui/core/Nodes.hpp"

namespace ui {

namespace {

// A rounded rectangle whose corners blend into the sides over a longer stretch than a circular
// arc ("continuous" corners), drawn with cubic curves.
QPainterPath continuousRect(const QRectF& r, double radius) {
    QPainterPath path;
    double limit = std::min(r.width(), r.height()) / 2;
    double rad = std::min(radius, limit);
    // A zero or negative radius, or an empty frame (limit 0), gives a plain rectangle.
    if (rad <= 0) {
        path.addRect(r);
        return path;
    }
    // Example with a 100 × 40 frame and radius 10: limit is 20, ext is 12.8 and c is 6.4, so each
    // curve starts 12.8 points from a corner. With radius 20, ext would be 25.6 but is held at 20,
    // which leaves the short sides no straight part.
    double ext = std::min(rad * 1.28, limit);  // where the curve leaves the straight side
    double c = rad * 0.64;                     // control distance
    path.moveTo(r.left() + ext, r.top());
    path.lineTo(r.right() - ext, r.top());
    // Each corner is one cubic from ext before the corner to ext after it, with its control points
    // c in from those ends along the two sides, so the curve leaves each side tangentially.
    path.cubicTo(r.right() - ext + c, r.top(), r.right(), r.top() + ext - c, r.right(),
                 r.top() + ext);
    path.lineTo(r.right(), r.bottom() - ext);
    path.cubicTo(r.right(), r.bottom() - ext + c, r.right() - ext + c, r.bottom(), r.right() - ext,
                 r.bottom());
    path.lineTo(r.left() + ext, r.bottom());
    path.cubicTo(r.left() + ext - c, r.bottom(), r.left(), r.bottom() - ext + c, r.left(),
                 r.bottom() - ext);
    path.lineTo(r.left(), r.top() + ext);
    path.cubicTo(r.left(), r.top() + ext - c, r.left() + ext - c, r.top(), r.left() + ext, r.top());
    path.closeSubpath();
    return path;
}

}  // namespace

// A bare shape has neither fill nor stroke colour, so ShapeNode::draw fills it with the foreground
// colour or the label colour. The path function is kept so that fill and stroke can build new
// nodes from it.
Shape::Shape(PathFn path)
    : Element(std::make_shared<ShapeNode>(path, std::nullopt, std::nullopt, 0)), path_(path) {}

Element Shape::fill(Color color) const {
    return Element(std::make_shared<ShapeNode>(path_, color, std::nullopt, 0));
}

Element Shape::stroke(Color color, double lineWidth) const {
    return Element(std::make_shared<ShapeNode>(path_, std::nullopt, color, lineWidth));
}

Shape Rectangle() {
    return Shape([](const QRectF& r) {
        QPainterPath path;
        path.addRect(r);
        return path;
    });
}

Shape RoundedRectangle(double cornerRadius, CornerStyle style) {
    return Shape([cornerRadius, style](const QRectF& r) {
        if (style == CornerStyle::continuous)
            return continuousRect(r, cornerRadius);
        QPainterPath path;
        // Circular corners are held to half the shorter side: a large radius on a 60 × 20 frame
        // gives radius 10 and fully round ends.
        double radius = std::min({cornerRadius, r.width() / 2, r.height() / 2});
        path.addRoundedRect(r, radius, radius);
        return path;
    });
}

Shape Circle() {
    return Shape([](const QRectF& r) {
        QPainterPath path;
        // The diameter is the shorter side, centred, so a 100 × 40 frame gets a 40-point circle in
        // its middle.
        double d = std::min(r.width(), r.height());
        path.addEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
        return path;
    });
}

Shape Capsule() {
    return Shape([](const QRectF& r) {
        QPainterPath path;
        // Half the shorter side makes the two short ends full semicircles.
        double radius = std::min(r.width(), r.height()) / 2;
        path.addRoundedRect(r, radius, radius);
        return path;
    });
}

Shape RoundedCornerShape(double topLeft, double topRight, double bottomLeft, double bottomRight) {
    return Shape([=](const QRectF& r) {
        double w = r.width(), h = r.height();
        // Each corner's radius is clamped to between 0 and half the shorter side, independently of
        // its neighbours.
        auto clamp = [&](double radius) { return std::max(0.0, std::min({radius, h / 2, w / 2})); };
        double tl = clamp(topLeft), tr = clamp(topRight), bl = clamp(bottomLeft),
               br = clamp(bottomRight);
        QPainterPath path;
        double x = r.left(), y = r.top();
        // The outline starts at the middle of the top edge and runs clockwise on screen; each
        // arcTo sweeps -90 degrees in Qt's angle convention to turn one corner.
        path.moveTo(x + w / 2, y);
        path.lineTo(x + w - tr, y);
        path.arcTo(QRectF(x + w - 2 * tr, y, 2 * tr, 2 * tr), 90, -90);
        path.lineTo(x + w, y + h - br);
        path.arcTo(QRectF(x + w - 2 * br, y + h - 2 * br, 2 * br, 2 * br), 0, -90);
        path.lineTo(x + bl, y + h);
        path.arcTo(QRectF(x, y + h - 2 * bl, 2 * bl, 2 * bl), 270, -90);
        path.lineTo(x, y + tl);
        path.arcTo(QRectF(x, y, 2 * tl, 2 * tl), 180, -90);
        path.closeSubpath();
        return path;
    });
}

Element Fill(Color color) {
    return Rectangle().fill(color);
}

// --- node

QSizeF ShapeNode::sizeThatFits(const Proposal& p) {
    // Unspecified dimensions take the framework's default of 10 points.
    return {p.width.value_or(10), p.height.value_or(10)};
}

// Colours change gradually in animated updates.
void ShapeNode::placeChildren() {
    // Animated colours are computed only when an animator is found; draw falls back to the
    // resolved colours whenever no shown colour is set.
    Animator* animator = animatorOf(env_);
    if (!animator)
        return;
    auto animation = animator->animationFor(env_);
    // Cleared first so that neither colour keeps a value from an earlier placement unless it is
    // asked for again.
    shownFill_.reset();
    shownStroke_.reset();
    if (fill_)
        shownFill_ = animator->value(identity_, MotionSlot::fill, fill_->resolve(), animation);
    if (stroke_)
        shownStroke_ =
            animator->value(identity_, MotionSlot::stroke, stroke_->resolve(), animation);
}

void ShapeNode::draw(QPainter& painter) {
    if (frame_.isEmpty())
        return;
    QPainterPath path = path_(frame_);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke colour takes precedence: such a node outlines the path and does not fill it.
    if (stroke_) {
        painter.setPen(QPen(shownStroke_.value_or(stroke_->resolve()), lineWidth_));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    } else {
        QColor color =
            fill_ ? shownFill_.value_or(fill_->resolve())
                  : (env_.foreground ? env_.foreground->resolve() : Color::label().resolve());
        // A fully transparent colour skips the fill altogether.
        if (color.alpha() > 0)
            painter.fillPath(path, color);
    }
    painter.restore();
}

bool ShapeNode::hitsContent(QPointF point) const {
    // The frame test runs first and rejects outside points without building the path. Inside the
    // frame, the path's filled area decides, for stroked shapes as well.
    return frame_.contains(point) && path_(frame_).contains(point);
}

}  // namespace ui
