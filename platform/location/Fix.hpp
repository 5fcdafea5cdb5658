#pragma once
// One position report of the location service.

#include "platform/location/Coordinate.hpp"

namespace location {

struct Fix {
    Coordinate coordinate;
    double horizontalAccuracy = -1;  // metres; negative when unknown
    double timestamp = 0;            // wall seconds since 1970

    bool operator==(const Fix&) const = default;
};

}  // namespace location
