#pragma once
// Where the location features send their requests. Each address is a preference of its own whose
// default is the public OpenStreetMap service; only http and https addresses are used, anything
// else is logged and the default taken. Nothing here is ever built from memo text.

#include <string>

namespace location::settings {

inline constexpr const char* kGeocoderKey = "location.geocoderURL";
inline constexpr const char* kTileKey = "location.tileURL";
inline constexpr const char* kDirectionsKey = "location.directionsURL";
inline constexpr const char* kContactKey = "location.contact";
inline constexpr const char* kAttributionKey = "location.tileAttribution";

inline constexpr const char* kDefaultGeocoder = "https://nominatim.openstreetmap.org";
inline constexpr const char* kDefaultTiles = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
inline constexpr const char* kDefaultDirections =
    "https://www.openstreetmap.org/directions?to={lat},{lon}";
inline constexpr const char* kDefaultAttribution = "© OpenStreetMap contributors";

// The geocoder's base address, without a trailing slash.
std::string geocoderBase();
// A tile address holding {z}, {x} and {y}.
std::string tileTemplate();
// A directions address holding {lat} and {lon}.
std::string directionsTemplate();
std::string tileAttribution();

// "Tallowmark/<version>", followed by " (+<contact>)" when a contact is set. The contact keeps only
// printable ASCII without parentheses, so it can never break the header.
std::string userAgent();

// True for an absolute http or https address with a host.
bool isWebAddress(const std::string& address);

}  // namespace location::settings
