#pragma once
// What a map view shows and allows: its pins' title, the user's position, zooming, scrolling.

#include <string>

namespace tallowmark {

struct MapConfigutation {
    std::string title;
    bool showsUserLocation = false;
    bool isZoomEnabled = false;
    bool isScrollEnabled = false;

    bool operator==(const MapConfigutation&) const = default;
};

}  // namespace tallowmark
