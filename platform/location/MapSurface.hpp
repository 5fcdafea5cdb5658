#pragma once
// A map that can be moved about: the tiles of the "location.tileURL" service around a region,
// its pins, and the user's position when asked. Dragging scrolls it and a double tap zooms in,
// each only while allowed. Tiles come through the shared tile loader (and its disk cache) and
// are drawn as they arrive. Main thread only.

#include <QImage>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "platform/location/Coordinate.hpp"
#include "platform/location/MapAnnotation.hpp"
#include "platform/location/MapPlan.hpp"
#include "platform/location/Provider.hpp"
#include "platform/ui/core/View.hpp"

namespace location {

struct MapRegion {
    Coordinate centre;
    double latitudeSpan = 0.01;  // degrees shown across the map's longer side
    double longitudeSpan = 0.01;

    bool operator==(const MapRegion&) const = default;
};

class MapSurface : public ui::View {
  public:
    static constexpr double kZoomStep = 2;           // a double tap halves the span
    static constexpr double kSmallestSpan = 0.0005;  // degrees

    ui::Element body() override;

    void setRegion(const MapRegion& region);
    const MapRegion& region() const { return region_; }
    void setShowsUserLocation(bool shows);
    bool showsUserLocation() const { return showsUser_; }
    void setZoomEnabled(bool enabled);
    bool isZoomEnabled() const { return zoomEnabled_; }
    void setScrollEnabled(bool enabled);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void addAnnotation(std::shared_ptr<MapAnnotation> annotation);
    const std::vector<std::shared_ptr<MapAnnotation>>& annotations() const { return annotations_; }
    // The position the map shows as the user's: nothing unless asked for and known.
    std::optional<Coordinate> userLocation() const;

  private:
    using TileName = std::tuple<int, int, int>;
    ui::Element content(const QSizeF& size);
    ui::Element tiles(const MapPlan& plan, QPointF inset);
    ui::Element mark(const QImage& picture, QPointF tip, QPointF anchor,
                     const std::string& id = {}) const;
    void ask(const TileKey& key);
    void scrollBy(QSizeF points, const QSizeF& size);
    void zoomIn();

    MapRegion region_;
    bool zoomEnabled_ = true;
    bool scrollEnabled_ = true;
    std::vector<std::shared_ptr<MapAnnotation>> annotations_;
    bool showsUser_ = false;
    std::unique_ptr<Provider> provider_;
    std::map<TileName, QImage> tiles_;
    std::set<TileName> asked_;
    std::optional<MapRegion> dragStart_;
};

}  // namespace location
