#pragma once
// Drawing in the device's own pixels, for images made at their size there (internal to the view
// layer).

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QTransform>

namespace ui {

// Makes the painter's whole transform to its device `toDevice`, whatever scale the device
// itself brings (its density).
void placeOnDevice(QPainter& painter, const QTransform& toDevice);

// Draws `image` unscaled, its top left corner on the device pixel `origin`; the painter's
// transform is left changed. Qt's raster engine copies it only without smoothing: with
// `SmoothPixmapTransform` on, it resamples even an image at its own size (on its thread pool, for
// a large one).
void copyToDevicePixel(QPainter& painter, QPoint origin, const QImage& image);

}  // namespace ui
