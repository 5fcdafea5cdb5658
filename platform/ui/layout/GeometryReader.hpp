#pragma once
// GeometryReader takes the whole proposal (unspecified → 10 points) and builds its content from
// that size, placed at its top-leading corner.

#include <functional>

#include "platform/ui/core/Element.hpp"

namespace ui {

struct GeometryProxy {
    QSizeF size;
    QRectF frameInWindow;
    EdgeInsets safeAreaInsets;
    double width() const { return size.width(); }
    double height() const { return size.height(); }
};

Element GeometryReader(std::function<Element(const GeometryProxy&)> content);

}  // namespace ui
