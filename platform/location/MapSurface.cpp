/*
 * Builds the map view's body from a MapPlan. Each rebuild plans a square picture for the current
 * region and size, then stacks a land-coloured fill, the tiles already loaded, a pin per
 * annotation and the user's dot, and adds the credit and, when enabled, the drag and double-tap
 * gestures. A tile not yet held is requested through ask, whose callback stores the decoded image
 * in tiles_ and asks for a new body, so the map fills in as tiles arrive. Dragging and zooming
 * change region_ directly and then rebuild.
 */
#include "platform/location/MapSurface.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/location/MapPicture.hpp"
#include "platform/location/Settings.hpp"
#include "platform/location/TileLoader.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace location {

namespace {

// Upper bound that zoomIn clamps each span to after scaling it.
constexpr double kLargestSpan = 170;  // degrees: the whole map fits
const QColor kEmptyMapColour(0xf2, 0xef, 0xe9);
const QColor kUserColor(0x1d, 0x78, 0xe8);

// Our pin, drawn once, its tip at the bottom centre of the picture.
const QImage& pinPicture() {
    // Drawn on first use and reused for every pin; the tip at (10, 27) is the bottom centre of the
    // 20×28 image, matching the (0.5, 1) anchor used in content.
    static const QImage picture = [] {
        QImage image(20, 28, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawPin(painter, 10, 27, 1);
        return image;
    }();
    return picture;
}

// The user's position: a blue dot in a white ring.
const QImage& userPicture() {
    // The 15-point circle inset by 1.5 leaves room for the 3-point pen, half of which falls
    // outside the ellipse: 1.5 + 15 + 1.5 = 18.
    static const QImage picture = [] {
        QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 3));
        painter.setBrush(kUserColor);
        painter.drawEllipse(QRectF(1.5, 1.5, 15, 15));
        return image;
    }();
    return picture;
}

// The planner takes a single span, so the larger one decides; for example, 0.02° of latitude and
// 0.05° of longitude plan for 0.05°.
double span(const MapRegion& region) {
    return std::max(region.latitudeSpan, region.longitudeSpan);
}

}  // namespace

void MapSurface::setRegion(const MapRegion& region) {
    // An equal region returns before setNeedsBody, so setting the same region again causes no
    // rebuild; a region with an invalid centre is dropped and the old one kept.
    if (region == region_ || !isValid(region.centre))
        return;
    region_ = region;
    setNeedsBody();
}

void MapSurface::setShowsUserLocation(bool shows) {
    if (shows == showsUser_)
        return;
    showsUser_ = shows;
    // The position is asked for only while it is shown.
    if (shows && !provider_) {
        provider_ = std::make_unique<Provider>();
        observe(*provider_);
    } else if (shows) {
        provider_->startUpdatingLocation();
    } else {
        provider_->stopUpdatingLocation();
    }
    setNeedsBody();
}

void MapSurface::setZoomEnabled(bool enabled) {
    if (enabled != zoomEnabled_) {
        zoomEnabled_ = enabled;
        setNeedsBody();
    }
}

void MapSurface::setScrollEnabled(bool enabled) {
    if (enabled != scrollEnabled_) {
        scrollEnabled_ = enabled;
        setNeedsBody();
    }
}

void MapSurface::addAnnotation(std::shared_ptr<MapAnnotation> annotation) {
    if (!annotation)
        return;
    annotations_.push_back(std::move(annotation));
    setNeedsBody();
}

std::optional<Coordinate> MapSurface::userLocation() const {
    // Empty while hidden even if the kept provider still holds a fix from before.
    if (!showsUser_ || !provider_ || !provider_->lastLocation())
        return std::nullopt;
    return provider_->lastLocation()->coordinate;
}

ui::Element MapSurface::body() {
    return ui::GeometryReader(
        [this](const ui::GeometryProxy& proxy) { return content(proxy.size); });
}

ui::Element MapSurface::content(const QSizeF& size) {
    // The picture is a square on the longer side, at least 1 point. For example, 300×200 gives
    // side 300 and inset (0, −50): the square is centred and its top and bottom 50 points are
    // clipped.
    double side = std::max({size.width(), size.height(), 1.0});
    MapPlan plan = planMap(region_.centre, span(region_), side, 1);
    QPointF inset((size.width() - side) / 2, (size.height() - side) / 2);
    auto at = [&](const Coordinate& c) {
        return inset + QPointF(plan.pictureX(c), plan.pictureY(c));
    };
    // The fill lies under the tiles so that missing tiles show land colour; pins and then the
    // user's dot go on top.
    std::vector<ui::Element> layers{ui::Fill(ui::Color(kEmptyMapColour)), tiles(plan, inset)};
    for (const auto& annotation : annotations_)
        layers.push_back(mark(pinPicture(), at(annotation->coordinate()), QPointF(0.5, 1)));
    if (auto user = userLocation())
        layers.push_back(mark(userPicture(), at(*user), QPointF(0.5, 0.5), "map.user"));
    // The map data's licence asks for its credit on every map.
    ui::Element credit = ui::Text(settings::tileAttribution())
                             .font(ui::Font::system(10))
                             .foregroundColor(ui::Color::rgb(0x33, 0x33, 0x33))
                             .padding(ui::EdgeInsets{1, 3, 1, 3})
                             .background(ui::Fill(ui::Color::rgb(255, 255, 255, 0.8)));
    ui::Element map = ui::ZStack(ui::Alignment::topLeading, std::move(layers))
                          .frame(size.width(), size.height(), ui::Alignment::topLeading)
                          .overlay(credit, ui::Alignment::bottomTrailing)
                          .clipped()
                          .contentShape(ui::Rectangle());
    if (scrollEnabled_) {
        map = map.gesture(
            ui::DragGesture{.minimumDistance = 4,
                            .onChanged =
                                [this, size](const ui::DragValue& drag) {
                                    // Each change carries the whole translation since the drag
                                    // began, so the region is put back to its value at the start
                                    // and moved by the full amount instead of adding steps;
                                    // onEnded clears dragStart_ for the next drag.
                                    if (!dragStart_)
                                        dragStart_ = region_;
                                    MapRegion start = *dragStart_;
                                    region_ = start;
                                    scrollBy(drag.translation, size);
                                },
                            .onEnded = [this](const ui::DragValue&) { dragStart_.reset(); }});
    }
    if (zoomEnabled_)
        map = map.onTapGesture([this] { zoomIn(); }, 2);
    return map;
}

ui::Element MapSurface::tiles(const MapPlan& plan, QPointF inset) {
    std::vector<ui::Element> shown;
    // For example, a scale of 1.2 draws each 256-pixel tile at 307.2 points.
    double tileSide = MapPlan::kTileSize * plan.scale;
    for (const TileKey& key : plan.tiles) {
        auto found = tiles_.find({key.zoom, key.x, key.y});
        // A tile that is not held yet is requested and skipped for now, so the fill shows through
        // until it arrives.
        if (found == tiles_.end()) {
            ask(key);
            continue;
        }
        // Uses the unwrapped column, so tiles on both sides of the date line sit side by side even
        // though key.x is wrapped. For example, firstColumn 10, column 2, originX 2700 and scale 1
        // give (12·256 − 2700) = 372.
        double x =
            ((plan.firstColumn + key.column) * MapPlan::kTileSize - plan.originX) * plan.scale;
        double y = ((plan.firstRow + key.row) * MapPlan::kTileSize - plan.originY) * plan.scale;
        shown.push_back(ui::Image::fromQImage(found->second)
                            .resizable()
                            .frame(tileSide, tileSide)
                            .offset(inset.x() + x, inset.y() + y));
    }
    return ui::ZStack(ui::Alignment::topLeading, std::move(shown));
}

// Offsets the picture so that its anchor point lands on tip. For example, a 20×28 pin with anchor
// (0.5, 1) at tip (100, 200) is placed at (90, 172); marks take no hits, so drags and taps reach
// the map.
ui::Element MapSurface::mark(const QImage& picture, QPointF tip, QPointF anchor,
                             const std::string& id) const {
    QSizeF size = picture.size();
    // Named inside the offset, so that the name's frame is where the mark is drawn.
    return ui::Image::fromQImage(picture)
        .frame(size.width(), size.height())
        .accessibilityIdentifier(id)
        .offset(tip.x() - anchor.x() * size.width(), tip.y() - anchor.y() * size.height())
        .allowsHitTesting(false);
}

void MapSurface::ask(const TileKey& key) {
    TileName name{key.zoom, key.x, key.y};
    // insert fails for a name already asked for, so each tile is fetched at most once per surface,
    // even while a request is still loading.
    if (!asked_.insert(name).second)
        return;
    fetchTile(key,
              [this, alive = alive(), name](const QByteArray& bytes, const std::string& error) {
                  // The callback can come after the view is gone; the expired token stops it from
                  // touching members.
                  if (alive.expired())
                      return;
                  QImage picture;
                  // A tile that fails stays land-coloured and is not asked for again: the tile
                  // service is not to be pressed.
                  if (!error.empty() || !picture.loadFromData(bytes))
                      return;
                  tiles_[name] = std::move(picture);
                  setNeedsBody();
              });
}

// Moves the map with the pointer: the content follows it, so the centre goes the other way.
void MapSurface::scrollBy(QSizeF points, const QSizeF& size) {
    // Plans exactly as content does for this size, so plan.scale matches the points on screen.
    double side = std::max({size.width(), size.height(), 1.0});
    MapPlan plan = planMap(region_.centre, span(region_), side, 1);
    // Dividing by the scale turns screen points into map pixels at the plan's zoom.
    double centreX = mapX(region_.centre.longitude, plan.zoom) - points.width() / plan.scale;
    double centreY = mapY(region_.centre.latitude, plan.zoom) - points.height() / plan.scale;
    // The world's width in map pixels, 256·2^zoom; zoom 3 gives 2048.
    double world = MapPlan::kTileSize * std::ldexp(1.0, plan.zoom);
    // Adding 540 keeps fmod's argument positive and wraps the result into [−180, 180). For
    // example, centreX/world = 1.1 gives 396 − 180 + 540 = 756, which wraps to 36 and ends as
    // −144.
    double longitude = std::fmod(centreX / world * 360.0 - 180.0 + 540.0, 360.0) - 180.0;
    // Inverse Web Mercator; clamping y to the world keeps the latitude within the map's edge
    // before the ±85 clamp.
    double mercator = std::numbers::pi * (1 - 2 * std::clamp(centreY / world, 0.0, 1.0));
    double latitude = std::atan(std::sinh(mercator)) * 180.0 / std::numbers::pi;
    region_.centre = {std::clamp(latitude, -85.0, 85.0), longitude};
    setNeedsBody();
}

void MapSurface::zoomIn() {
    // Both spans are scaled by one factor, so their ratio is kept. For example, 0.01 becomes 0.005
    // (factor 0.5), while 0.0008 stops at 0.0005 (factor 0.625).
    double next = std::max(span(region_) / kZoomStep, kSmallestSpan);
    double factor = next / span(region_);
    region_.latitudeSpan = std::clamp(region_.latitudeSpan * factor, kSmallestSpan, kLargestSpan);
    region_.longitudeSpan = std::clamp(region_.longitudeSpan * factor, kSmallestSpan, kLargestSpan);
    setNeedsBody();
}

}  // namespace location
