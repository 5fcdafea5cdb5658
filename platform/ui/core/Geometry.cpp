/*
 * Places a child rectangle inside bounds by a two-axis alignment, and builds insets that apply one
 * length to a chosen set of edges.
 */
#include "platform/ui/core/Geometry.hpp"

namespace ui {

// Leading and top keep the bounds' origin. Example: width 100 in bounds from x 0 to 300 gives x
// 100 when centered and 200 when trailing. A child wider than the bounds gets a negative offset.
QRectF aligned(QSizeF size, const QRectF& bounds, Alignment alignment) {
    double x = bounds.left();
    if (alignment.h == HAlign::center)
        x += (bounds.width() - size.width()) / 2;
    if (alignment.h == HAlign::trailing)
        x += bounds.width() - size.width();
    double y = bounds.top();
    if (alignment.v == VAlign::center)
        y += (bounds.height() - size.height()) / 2;
    if (alignment.v == VAlign::bottom)
        y += bounds.height() - size.height();
    return {x, y, size.width(), size.height()};
}

EdgeInsets EdgeInsets::of(Edges edges, double v) {
    return {edges.has(Edge::top) ? v : 0, edges.has(Edge::leading) ? v : 0,
            edges.has(Edge::bottom) ? v : 0, edges.has(Edge::trailing) ? v : 0};
}

}  // namespace ui
