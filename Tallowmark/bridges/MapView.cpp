/*
 * Builds and refreshes the map surface that a MapView value describes. element fetches the owner's
 * child surface under its key, then updateView recentres it on the coordinate, applies the three
 * configuration flags and adds a freshly titled pin there.
 */
#include "Tallowmark/bridges/MapView.hpp"

#include "Tallowmark/bridges/YYAnnotation.hpp"

namespace tallowmark {

std::unique_ptr<location::MapSurface> MapView::makeView() const {
    return std::make_unique<location::MapSurface>();
}

void MapView::updateView(location::MapSurface& map) const {
    map.setRegion({coordinate, kSpanDegrees, kSpanDegrees});
    map.setShowsUserLocation(config.showsUserLocation);
    map.setZoomEnabled(config.isZoomEnabled);
    map.setScrollEnabled(config.isScrollEnabled);
    auto pin = std::make_shared<YYAnnotation>();
    pin->setCoordinate(coordinate);
    pin->setTitle(config.title);
    // The pin's title and subtitle both come from config.title.
    pin->setSubtitle(config.title);
    map.addAnnotation(std::move(pin));
}

ui::Element MapView::element(ui::View& owner, const std::string& key) const {
    auto& map = owner.child<location::MapSurface>(key);
    updateView(map);
    return ui::Element(map);
}

}  // namespace tallowmark
