#pragma once
// Which raster tiles of the OpenStreetMap scheme (256-pixel Web Mercator tiles, z/x/y) make up a
// square picture of a region, and where the region lands in the picture.

#include <vector>

#include "platform/location/Coordinate.hpp"

namespace location {

struct TileKey {
    int zoom = 0;
    int x = 0;  // wrapped into [0, 2^zoom)
    int y = 0;
    int column = 0;  // place in the stitched grid
    int row = 0;

    bool operator==(const TileKey&) const = default;
};

struct MapPlan {
    static constexpr int kTileSize = 256;
    static constexpr int kMaximumZoom = 19;

    int zoom = 0;
    int sidePixels = 0;  // the picture is sidePixels × sidePixels
    double scale = 1;    // picture pixels per map pixel at `zoom`
    double originX = 0;  // map pixel at `zoom` of the picture's top-left corner
    double originY = 0;
    int firstColumn = 0;  // unwrapped tile x of the grid's first column
    int firstRow = 0;     // tile y of the grid's first row (may be outside the map)
    int columns = 0;
    int rows = 0;
    std::vector<TileKey> tiles;  // the grid's tiles that exist on the map

    // The picture pixel of a coordinate.
    double pictureX(const Coordinate& coordinate) const;
    double pictureY(const Coordinate& coordinate) const;
};

// The plan for a picture of `sidePoints` points at `pixelRatio`, centred on `centre`, showing at
// least `spanDegrees` of latitude and of longitude. The zoom is the one whose tiles need the least
// scaling, so tiles are drawn at between 1/√2 and √2 of their size.
MapPlan planMap(const Coordinate& centre, double spanDegrees, double sidePoints, double pixelRatio);

// Map pixel at `zoom` of a coordinate (Web Mercator; latitude clamped to the map's edge).
double mapX(double longitude, int zoom);
double mapY(double latitude, int zoom);

}  // namespace location
