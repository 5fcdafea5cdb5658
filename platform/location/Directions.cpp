/*
 * Builds a directions address from the template setting by putting the destination's numbers in
 * place of {lat} and {lon}, and asks the application to open it. The text overload parses and
 * range-checks first, so both overloads give nothing for an invalid place. openDirections logs
 * that case and returns false without opening anything.
 */
#include "platform/location/Directions.hpp"

#include <charconv>

#include "platform/app/Application.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/location/Settings.hpp"

namespace location {

namespace {

// The shortest text that reads back as the same number.
std::string shortest(double value) {
    char buffer[32];
    // to_chars without a format gives the shortest text that reads back the same: 51.5 becomes
    // "51.5", not "51.500000".
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

void replaceAll(std::string& text, const std::string& name, const std::string& value) {
    // The search resumes after the inserted value, so a value that itself contained the name would
    // not be replaced again.
    for (auto at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size()))
        text.replace(at, name.size(), value);
}

}  // namespace

std::optional<std::string> directionsURL(const Coordinate& destination) {
    if (!isValid(destination))
        return std::nullopt;
    // Any number of {lat} and {lon} marks in the template are filled, and a template without them
    // is returned unchanged.
    auto address = settings::directionsTemplate();
    replaceAll(address, "{lat}", shortest(destination.latitude));
    replaceAll(address, "{lon}", shortest(destination.longitude));
    return address;
}

std::optional<std::string> directionsURL(std::string_view latitude, std::string_view longitude) {
    auto destination = parseCoordinate(latitude, longitude);
    if (!destination)
        return std::nullopt;
    return directionsURL(*destination);
}

bool openDirections(std::string_view latitude, std::string_view longitude,
                    std::function<void()> failed) {
    auto address = directionsURL(latitude, longitude);
    if (!address) {
        foundation::logError("opening directions to \"" + std::string(latitude) + "\", \"" +
                                 std::string(longitude) + "\"",
                             "the place is not a finite position within range");
        return false;
    }
    // Whether opening was accepted, and any later call of failed, are decided by openURL.
    return app::Application::openURL(*address, std::move(failed));
}

}  // namespace location
