#pragma once
// A Gaussian blur of an image, approximated by three box blurs (internal to the view layer).

#include <QImage>

namespace ui {

// Blurs `image` (converted to premultiplied ARGB32) in place with the standard deviation `sigma`
// in pixels; pixels beyond the edges repeat the edge.
void gaussianBlur(QImage& image, double sigma);

// `image` blurred by `sigma` pixels, possibly at a lower resolution (a wide blur keeps no detail
// worth the pixels): draw the result over the same target rectangle, smoothly scaled.
QImage blurred(QImage image, double sigma);

}  // namespace ui
