#pragma once
// A point on the earth in decimal degrees, and the strict reading of coordinates from text.

#include <optional>
#include <string_view>

namespace location {

struct Coordinate {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const Coordinate&) const = default;
};

// Finite, latitude within [-90, 90] and longitude within [-180, 180].
bool isValid(const Coordinate& coordinate);

// One decimal number taking the whole text (surrounding spaces allowed); nothing for anything
// else, including "nan", "inf", hexadecimal and trailing garbage.
std::optional<double> parseDecimal(std::string_view text);

// "lat,lon" as decimal numbers, valid as above.
std::optional<Coordinate> parseCoordinatePair(std::string_view text);

// Both texts as decimal numbers, valid as above.
std::optional<Coordinate> parseCoordinate(std::string_view latitude, std::string_view longitude);

}  // namespace location
