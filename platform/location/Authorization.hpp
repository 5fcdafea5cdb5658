#pragma once
// Whether the program may read the position, as the desktop's location service answered.
// The program only ever asks for use while it runs; "always" is kept so that callers can
// name every state the phone platform has.

#include <string_view>

namespace location {

enum class Authorization {
    notDetermined,
    restricted,
    denied,
    authorizedWhenInUse,
    authorizedAlways,
};

// What the position source has said so far.
enum class SourceEvent {
    none,              // created, nothing heard yet
    positionReceived,  // a position came: the service lets us read it while we run
    accessRefused,     // the location service or its agent refused this program
    serviceClosed,     // the service went away or never answered
    noSource,          // no location service on this machine
    fixedPosition,     // TALLOWMARK_POSITION stands in for a source
};

Authorization authorizationFor(SourceEvent event);
std::string_view name(Authorization authorization);

}  // namespace location
