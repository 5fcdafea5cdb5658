/*
 * Derives a location authorization state from the last event of the position source, and names
 * each state for display.
 */
#include "platform/location/Authorization.hpp"

namespace location {

Authorization authorizationFor(SourceEvent event) {
    switch (event) {
        case SourceEvent::none:
            return Authorization::notDetermined;
        case SourceEvent::positionReceived:
        // Both position events count as permission while in use; no event maps to
        // authorizedAlways.
        case SourceEvent::fixedPosition:
            return Authorization::authorizedWhenInUse;
        case SourceEvent::accessRefused:
            return Authorization::denied;
        case SourceEvent::serviceClosed:
        case SourceEvent::noSource:
            return Authorization::restricted;
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return Authorization::notDetermined;
}

std::string_view name(Authorization authorization) {
    switch (authorization) {
        case Authorization::notDetermined:
            return "not determined";
        case Authorization::restricted:
            return "restricted";
        case Authorization::denied:
            return "denied";
        case Authorization::authorizedWhenInUse:
            return "authorized when in use";
        case Authorization::authorizedAlways:
            return "authorized always";
    }
    return "unknown";
}

}  // namespace location
