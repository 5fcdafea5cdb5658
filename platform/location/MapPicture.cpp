/*
 * Turns fetched map tiles into one square picture with a pin and an attribution label, and encodes
 * pictures as JPEG. drawMapPicture first decodes the tiles through decodeTiles. stitch then lays
 * each tile on a canvas at its column and row in the plan, and the part of the canvas the plan
 * covers is scaled into a picture sidePixels wide. The pin goes at the plan's position for the
 * coordinate and the label in the lower right corner. Sizes are in points multiplied by
 * pixelRatio, and places without a tile keep the land colour.
 */
#include "platform/location/MapPicture.hpp"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <future>
#include <thread>

namespace location {

namespace {

const QColor kLandColor(0xf2, 0xef, 0xe9);  // shown where the map has no tiles (beyond the poles)
const QColor kPinColor(0xd9, 0x30, 0x25);
const QColor kPinEdge(0x8c, 0x1c, 0x15);

std::string tileName(const TileKey& key) {
    return std::to_string(key.zoom) + "/" + std::to_string(key.x) + "/" + std::to_string(key.y);
}

QImage stitch(const MapPlan& plan, const std::vector<TileData>& tiles) {
    // The canvas covers every planned column and row; tiles are placed by their position in the
    // plan, not their wrapped x, so a map whose columns wrap around the world stays continuous.
    QImage canvas(plan.columns * MapPlan::kTileSize, plan.rows * MapPlan::kTileSize,
                  QImage::Format_RGB32);
    canvas.fill(kLandColor);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto& tile : tiles) {
        QRectF place(tile.key.column * MapPlan::kTileSize, tile.key.row * MapPlan::kTileSize,
                     MapPlan::kTileSize, MapPlan::kTileSize);
        painter.drawImage(place, tile.picture);
    }
    return canvas;
}

void drawAttribution(QPainter& painter, int side, double pixelRatio, const std::string& text) {
    QFont font;
    // At least one pixel, so a tiny ratio cannot round the font to nothing; at ratio 2 the font is
    // 20 pixels.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(10 * pixelRatio))));
    painter.setFont(font);
    QString label = QString::fromStdString(text);
    QFontMetricsF metrics(font);
    double padding = 3 * pixelRatio;
    QSizeF size(metrics.horizontalAdvance(label) + 2 * padding, metrics.height() + padding);
    // The box sits flush with the picture's lower right corner.
    QRectF box(side - size.width(), side - size.height(), size.width(), size.height());
    painter.fillRect(box, QColor(255, 255, 255, 200));
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.drawText(box, Qt::AlignCenter, label);
}

}  // namespace

void drawPin(QPainter& painter, double tipX, double tipY, double pixelRatio) {
    double radius = 7 * pixelRatio;
    double height = 24 * pixelRatio;
    // The centre sits height minus radius above the tip, so the head's top is height above it: at
    // ratio 1 with the tip at y 100, the centre is at 83 and the top at 76.
    QPointF headCentre(tipX, tipY - height + radius);
    QPainterPath pin;
    pin.addEllipse(headCentre, radius, radius);
    QPainterPath stem;
    stem.moveTo(tipX, tipY);
    // The stem's upper corners lie on the head's circle, since 0.8 squared plus 0.6 squared is 1,
    // so the union is one shape.
    stem.lineTo(headCentre.x() - radius * 0.8, headCentre.y() + radius * 0.6);
    stem.lineTo(headCentre.x() + radius * 0.8, headCentre.y() + radius * 0.6);
    stem.closeSubpath();
    pin = pin.united(stem);
    // The painter's pen, brush and hints are restored for the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kPinEdge, 1 * pixelRatio));
    painter.setBrush(kPinColor);
    painter.drawPath(pin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(headCentre, radius * 0.35, radius * 0.35);
    painter.restore();
}

std::optional<QImage> drawMapPicture(const MapPlan& plan, std::vector<TileData>& tiles,
                                     const Coordinate& pin, double pixelRatio,
                                     const std::string& attribution, std::string* error) {
    if (!decodeTiles(tiles, error))
        return std::nullopt;
    QImage canvas = stitch(plan, tiles);
    QImage picture(plan.sidePixels, plan.sidePixels, QImage::Format_RGB32);
    picture.fill(kLandColor);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture's side measured in map pixels at the plan's zoom; the source rectangle moves the
    // origin into canvas coordinates by subtracting the first tile's offset.
    double sideInMap = plan.sidePixels / plan.scale;
    QRectF source(plan.originX - plan.firstColumn * MapPlan::kTileSize,
                  plan.originY - plan.firstRow * MapPlan::kTileSize, sideInMap, sideInMap);
    painter.drawImage(QRectF(0, 0, plan.sidePixels, plan.sidePixels), canvas, source);
    drawPin(painter, plan.pictureX(pin), plan.pictureY(pin), pixelRatio);
    drawAttribution(painter, plan.sidePixels, pixelRatio, attribution);
    painter.end();
    // Set after painting, so drawing used device pixels; the picture then shows at sidePixels
    // divided by pixelRatio points.
    picture.setDevicePixelRatio(pixelRatio);
    return picture;
}

// The tiles are decoded in slices, one on the calling thread and the others on threads of their
// own, whose start and end ThreadSanitizer follows (a Qt pool's hand-offs it cannot see).
bool decodeTiles(std::vector<TileData>& tiles, std::string* error) {
    auto decodeSlice = [&tiles](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            // Tiles already decoded are skipped; a failed load leaves the picture null for the
            // check below.
            if (tiles[i].picture.isNull())
                tiles[i].picture.loadFromData(tiles[i].bytes);
        }
    };
    // Hardware threads capped at 8, then kept between 1 and the tile count; a hardware_concurrency
    // of 0 becomes 1.
    const std::size_t slices =
        std::clamp<std::size_t>(std::min<std::size_t>(std::thread::hardware_concurrency(), 8), 1,
                                std::max<std::size_t>(tiles.size(), 1));
    // With 10 tiles and 4 slices the bounds are 0, 2, 5, 7 and 10, so each tile falls in exactly
    // one slice and no two threads touch the same element.
    auto bound = [&](std::size_t slice) { return tiles.size() * slice / slices; };
    std::vector<std::future<void>> rest;
    for (std::size_t slice = 1; slice < slices; ++slice)
        rest.push_back(std::async(std::launch::async, decodeSlice, bound(slice), bound(slice + 1)));
    decodeSlice(0, bound(1));
    // get waits for each thread before the tiles are checked, and rethrows anything a slice threw.
    for (auto& slice : rest)
        slice.get();
    // The first unreadable tile in plan order is reported.
    for (const auto& tile : tiles) {
        if (tile.picture.isNull()) {
            if (error)
                *error = "tile " + tileName(tile.key) + " is not a readable picture";
            return false;
        }
    }
    return true;
}

std::optional<std::string> encodeJpeg(const QImage& picture) {
    if (picture.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    // An empty result counts as a failure too.
    if (!writer.write(picture) || bytes.isEmpty())
        return std::nullopt;
    return bytes.toStdString();
}

}  // namespace location
