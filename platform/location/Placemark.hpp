#pragma once
// A place found for a coordinate, in the fields callers read from a reverse geocoder's answer.

#include <optional>
#include <string>
#include <string_view>

#include "platform/location/Coordinate.hpp"

namespace location {

struct Placemark {
    std::optional<Coordinate> location;  // the place's own coordinate
    std::string name;
    std::string thoroughfare;     // street
    std::string subThoroughfare;  // house number
    std::string locality;         // city, town or village
    std::string subLocality;      // suburb or neighbourhood
    std::string administrativeArea;
    std::string subAdministrativeArea;
    std::string postalCode;
    std::string country;
    std::string isoCountryCode;  // upper case
    std::string displayName;     // the service's one-line address
};

// Reads a Nominatim "jsonv2" reverse answer. Nothing when the text is not such an answer or the
// service found no place ("error"); a place without a usable coordinate has no location.
std::optional<Placemark> parseReverseAnswer(std::string_view json, std::string* error = nullptr);

}  // namespace location
