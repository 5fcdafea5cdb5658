#pragma once
// A Gaussian blur of an image, approximated by three box blurs (internal to the view layer).

#include <QImage>

namespace ui {

// Blurs `image` (converted to premultiplied ARGB32) in place with the standard deviation `sigma`
// in pixels; pixels beyond the edges repeat the edge.
void gaussianBlur(QImage& image, double sigma);

}  // namespace ui
