/*
 * Fills the offered space with one colour inside an outline whose four corners each have their own
 * radius. `outline` clamps the radii and traces the shape clockwise from the middle of the top
 * edge, with one quarter arc per corner. `body` wraps it in a shape that rebuilds the outline for
 * whatever rectangle it is drawn in.
 */
#include "Tallowmark/bubbles/RoundedCorners.hpp"

#include <algorithm>

#include "platform/ui/core/Shape.hpp"
#include "platform/ui/layout/GeometryReader.hpp"

namespace tallowmark {
namespace {

// A quarter circle around (cx, cy) from `startDegrees`, turning clockwise on screen.
void quarter(QPainterPath& path, double cx, double cy, double r, double startDegrees) {
    path.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), startDegrees, -90);
}

}  // namespace

QPainterPath RoundedCorners::outline(double w, double h, double tl, double tr, double bl,
                                     double br) {
    // Example: in a 100 × 30 box, a radius of 20 becomes 15 and −4 becomes 0, which gives a square
    // corner.
    auto clamp = [&](double r) { return std::max(0.0, std::min({r, h / 2, w / 2})); };
    tl = clamp(tl);
    tr = clamp(tr);
    bl = clamp(bl);
    br = clamp(br);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(w / 2, 0);
    path.lineTo(w - tr, 0);
    quarter(path, w - tr, tr, tr, 90);  // top right
    path.lineTo(w, h - br);
    quarter(path, w - br, h - br, br, 0);  // bottom right
    path.lineTo(bl, h);
    quarter(path, bl, h - bl, bl, 270);  // bottom left
    path.lineTo(0, tl);
    quarter(path, tl, tl, tl, 180);  // top left
    return path;                     // filling closes it along the top edge
}

ui::Element RoundedCorners::body() {
    return ui::GeometryReader([color = color, tl = tl, tr = tr, bl = bl,
                               br = br](const ui::GeometryProxy& proxy) {
        double w = proxy.width(), h = proxy.height();
        ui::Shape shape([tl, tr, bl, br](const QRectF& rect) {
            // The path is built at the origin and then moved to the drawing rectangle's top-left
            // corner.
            return outline(rect.width(), rect.height(), tl, tr, bl, br).translated(rect.topLeft());
        });
        return shape.fill(color).frame(w, h);
    });
}

}  // namespace tallowmark
