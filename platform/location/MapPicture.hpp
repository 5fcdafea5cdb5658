#pragma once
// Drawing the map picture from fetched tiles: stitched, cropped and scaled to the plan, the pin on
// the centre coordinate and the map data's attribution. Safe on any thread.

#include <QByteArray>
#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "platform/location/MapPlan.hpp"

namespace location {

struct TileData {
    TileKey key;
    QByteArray bytes;  // an encoded picture, as the tile server sent it
    QImage picture;    // decoded from bytes
};

// Decodes every tile's bytes, spread over several threads; false (with `error`) when one is not
// a readable picture.
bool decodeTiles(std::vector<TileData>& tiles, std::string* error = nullptr);

// Decodes the tiles first where needed; nothing when one is not a readable picture.
std::optional<QImage> drawMapPicture(const MapPlan& plan, std::vector<TileData>& tiles,
                                     const Coordinate& pin, double pixelRatio,
                                     const std::string& attribution, std::string* error = nullptr);

// Our own pin: a red head on a short stem whose tip stands on `tip`, sized in points.
void drawPin(class QPainter& painter, double tipX, double tipY, double pixelRatio);

// JPEG at the best quality; nothing when the picture cannot be encoded.
std::optional<std::string> encodeJpeg(const QImage& picture);

}  // namespace location
