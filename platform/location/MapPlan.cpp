/*
 * Plans a square map picture in Mercator pixel space, where the world at zoom z is kTileSize times
 * 2 to the z pixels wide. mapX and mapY project a coordinate. planMap picks the zoom whose tiles
 * need the least scaling to show spanDegrees around the centre. It then works out the scale from
 * map to picture pixels and the picture's top left corner, and lists the tiles that cover it.
 * pictureX and pictureY use that origin and scale to place a coordinate on the picture.
 */
#include "platform/location/MapPlan.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace location {

namespace {

// Latitudes beyond this bound either way are clamped to it, so tan and asinh stay finite near the
// poles.
constexpr double kMercatorEdge = 85.0511287798066;

double worldSize(int zoom) {
    return MapPlan::kTileSize * std::ldexp(1.0, zoom);
}

}  // namespace

double mapX(double longitude, int zoom) {
    return (longitude + 180.0) / 360.0 * worldSize(zoom);
}

double mapY(double latitude, int zoom) {
    double radians = std::clamp(latitude, -kMercatorEdge, kMercatorEdge) * std::numbers::pi / 180.0;
    // Latitude 0 gives 0.5, the middle of the world; northward latitudes give smaller values.
    double y = (1.0 - std::asinh(std::tan(radians)) / std::numbers::pi) / 2.0;
    return y * worldSize(zoom);
}

double MapPlan::pictureX(const Coordinate& c) const {
    return (mapX(c.longitude, zoom) - originX) * scale;
}

double MapPlan::pictureY(const Coordinate& c) const {
    return (mapY(c.latitude, zoom) - originY) * scale;
}

MapPlan planMap(const Coordinate& centre, double spanDegrees, double sidePoints,
                double pixelRatio) {
    MapPlan plan;
    plan.sidePixels = std::max(1, static_cast<int>(std::lround(sidePoints * pixelRatio)));
    double half = spanDegrees / 2.0;
    // Extents are measured at zoom 0; mapY grows southward, so the height takes the southern edge
    // minus the northern.
    double width = mapX(centre.longitude + half, 0) - mapX(centre.longitude - half, 0);
    double height = mapY(centre.latitude - half, 0) - mapY(centre.latitude + half, 0);
    // The floor keeps a zero span from dividing by zero below.
    double extent = std::max({width, height, 1e-12});
    // The nearest zoom keeps tiles within a factor of √2 of their own size: sharp enough, and a
    // quarter of the tiles that always scaling down would need.
    double wanted = std::round(std::log2(plan.sidePixels / extent));
    plan.zoom = static_cast<int>(std::clamp(wanted, 0.0, double(MapPlan::kMaximumZoom)));
    // Compensates for the rounding, so the span still fills the picture exactly at the chosen
    // zoom.
    plan.scale = plan.sidePixels / (extent * std::ldexp(1.0, plan.zoom));
    double sideInMap = plan.sidePixels / plan.scale;
    plan.originX = mapX(centre.longitude, plan.zoom) - sideInMap / 2.0;
    plan.originY = mapY(centre.latitude, plan.zoom) - sideInMap / 2.0;

    auto tileOf = [](double pixel) {
        return static_cast<int>(std::floor(pixel / MapPlan::kTileSize));
    };
    plan.firstColumn = tileOf(plan.originX);
    plan.firstRow = tileOf(plan.originY);
    // Backing off a millionth keeps an edge that falls exactly on a tile boundary from adding one
    // more column or row.
    plan.columns = tileOf(plan.originX + sideInMap - 1e-6) - plan.firstColumn + 1;
    plan.rows = tileOf(plan.originY + sideInMap - 1e-6) - plan.firstRow + 1;
    int count = 1 << plan.zoom;
    for (int row = 0; row < plan.rows; ++row) {
        int y = plan.firstRow + row;
        // Rows above or below the world have no tiles and are skipped; columns wrap instead, so
        // with 4 tiles column -1 becomes x 3, while column and row keep the place in the picture.
        if (y < 0 || y >= count)
            continue;
        for (int column = 0; column < plan.columns; ++column) {
            int x = ((plan.firstColumn + column) % count + count) % count;
            plan.tiles.push_back({plan.zoom, x, y, column, row});
        }
    }
    return plan;
}

}  // namespace location
