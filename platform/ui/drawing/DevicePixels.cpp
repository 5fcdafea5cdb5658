/*
 * Draws images onto exact device pixels, whatever the painter's current scaling or translation.
 */
#include "platform/ui/detail/DevicePixels.hpp"

namespace ui {

void placeOnDevice(QPainter& painter, const QTransform& toDevice) {
    painter.setWorldTransform(QTransform());
    // Qt combines world and device transforms, so toDevice × inverse(device) × device leaves
    // exactly toDevice.
    painter.setWorldTransform(toDevice * painter.deviceTransform().inverted());
}

void copyToDevicePixel(QPainter& painter, QPoint origin, const QImage& image) {
    placeOnDevice(painter, QTransform::fromTranslate(origin.x(), origin.y()));
    painter.drawImage(QPointF(0, 0), image);
}

}  // namespace ui
