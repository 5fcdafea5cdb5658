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

// The largest `step` of `boxDownscaled`.
inline constexpr int kLargestDownscaleStep = 16;

// `image` made `step` (1 to kLargestDownscaleStep) times smaller both ways, each pixel the
// rounded average of the block it stands for (the blocks at the right and bottom edges may be
// cut short), in premultiplied ARGB32.
QImage boxDownscaled(const QImage& image, int step);

}  // namespace ui
