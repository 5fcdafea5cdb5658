#pragma once
// Directions to a stored place, opened in the desktop's browser on the map service's directions
// page (the "location.directionsURL" setting).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/location/Coordinate.hpp"

namespace location {

// The directions address for a place; nothing unless both are finite decimal numbers in range.
std::optional<std::string> directionsURL(std::string_view latitude, std::string_view longitude);
std::optional<std::string> directionsURL(const Coordinate& destination);

// Opens the directions address; false, opening nothing, when there is none or it was refused.
// `failed` runs later, on the main thread, when the desktop's opener could not open it.
bool openDirections(std::string_view latitude, std::string_view longitude,
                    std::function<void()> failed = {});

}  // namespace location
