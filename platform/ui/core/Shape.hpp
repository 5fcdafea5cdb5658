#pragma once
// Shapes take the whole proposal and draw inside it. A Shape used as a view is filled with the
// foreground colour; fill()/stroke() choose. Shapes also clip (clipShape) and define touch areas.

#include <QPainterPath>
#include <functional>

#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Element.hpp"

namespace ui {

class Shape : public Element {
  public:
    using PathFn = std::function<QPainterPath(const QRectF&)>;
    explicit Shape(PathFn path);

    QPainterPath path(const QRectF& rect) const { return path_(rect); }
    Element fill(Color color) const;
    Element stroke(Color color, double lineWidth = 1) const;

  private:
    PathFn path_;
};

Shape Rectangle();
Shape RoundedRectangle(double cornerRadius, CornerStyle style = CornerStyle::circular);
Shape Circle();   // the largest circle centred in the rect
Shape Capsule();  // radius half the shorter side
// Each corner rounded by its own radius, each clamped to half the width and half the height.
Shape RoundedCornerShape(double topLeft, double topRight, double bottomLeft, double bottomRight);

// A colour as a view that fills its proposal: Fill(Color::named("Main-BG")).frame(w, h)
Element Fill(Color color);

}  // namespace ui
