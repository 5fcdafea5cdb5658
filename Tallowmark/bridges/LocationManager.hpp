#pragma once
// The composer's location provider: the observable authorization state and newest position, fed
// by the program's one position source. It asks for use while the program runs (never in the
// background) and starts updates as soon as it is made; the composer restarts them when the user
// asks for a location memo and stops them when its editor goes away.

#include <cstdint>

#include "platform/location/Provider.hpp"

namespace tallowmark {

class LocationManager : public location::Provider {
  public:
    LocationManager();

    // The platform manager whose updates callers start and stop.
    location::Provider& locationManager() { return *this; }

    // How many providers were ever made in this process (each one starts positioning).
    static std::uint64_t madeCount();
};

}  // namespace tallowmark
