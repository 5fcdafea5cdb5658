/*
 * Reads coordinates from text strictly and checks that a coordinate is a real position.
 * parseCoordinatePair splits on its single comma and passes both halves to parseCoordinate. That
 * parses each with parseDecimal and then requires isValid.
 */
#include "platform/location/Coordinate.hpp"

#include <charconv>
#include <cmath>

namespace location {

namespace {

std::string_view trimmed(std::string_view text) {
    // Only these four characters are trimmed; any other whitespace stays and makes the number
    // unreadable.
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

bool isValid(const Coordinate& c) {
    return std::isfinite(c.latitude) && std::isfinite(c.longitude) && c.latitude >= -90.0 &&
           c.latitude <= 90.0 && c.longitude >= -180.0 && c.longitude <= 180.0;
}

std::optional<double> parseDecimal(std::string_view text) {
    text = trimmed(text);
    // from_chars accepts a leading minus but not a plus, so one plus is removed here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The whole text must be consumed, so "12abc" fails. The general format refuses hexadecimal,
    // an out-of-range number sets an error, and the finiteness check refuses the "inf" and "nan"
    // that from_chars reads.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<Coordinate> parseCoordinate(std::string_view latitude, std::string_view longitude) {
    auto lat = parseDecimal(latitude);
    auto lon = parseDecimal(longitude);
    if (!lat || !lon)
        return std::nullopt;
    Coordinate coordinate{*lat, *lon};
    if (!isValid(coordinate))
        return std::nullopt;
    return coordinate;
}

std::optional<Coordinate> parseCoordinatePair(std::string_view text) {
    auto comma = text.find(',');
    // Exactly one comma: "1,2,3" and "1 2" both give nothing.
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos)
        return std::nullopt;
    return parseCoordinate(text.substr(0, comma), text.substr(comma + 1));
}

}  // namespace location
