#pragma once
// A map with a pin at a coordinate, as a value: the view it describes is made once per place in
// the tree and updated at each evaluation of the view that shows it. Each update centres the map
// on the coordinate (0.005 degrees each way, not animated), applies the configuration and adds
// one more pin there; the pins of earlier updates stay. No screen shows it.

#include <memory>
#include <string>

#include "Tallowmark/bridges/MapConfigutation.hpp"
#include "platform/location/Coordinate.hpp"
#include "platform/location/MapSurface.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

struct MapView {
    static constexpr double kSpanDegrees = 0.005;

    location::Coordinate coordinate;
    MapConfigutation config;

    std::unique_ptr<location::MapSurface> makeView() const;
    void updateView(location::MapSurface& map) const;
    // The map kept by `owner` under `key` (made the first time), updated, as an element of the
    // owner's body.
    ui::Element element(ui::View& owner, const std::string& key) const;
};

}  // namespace tallowmark
