#pragma once
// The GeoClue 2 client, through Qt Positioning. The program loads it with the stacks' module
// ("tallowmark-stacks.so", platform/stacks/StackEntries.hpp) when the location service first
// opens, after the first frame and only on a machine that has the service, so that Qt Positioning
// is not loaded with the program. Tests link it in directly. Main thread only.

#include <functional>
#include <memory>

#include "platform/location/Authorization.hpp"
#include "platform/location/Fix.hpp"

namespace location {

class GeoClueSource {
  public:
    struct Callbacks {
        std::function<void(const Fix&)> positioned;  // a valid position came
        std::function<void(SourceEvent)> failed;     // access refused or the service closed
    };

    virtual ~GeoClueSource() = default;
    virtual void startUpdates() = 0;
    virtual void stopUpdates() = 0;

    // Asks for use while the program runs only, on behalf of the desktop entry "tallowmark".
    // Nothing when Qt has no GeoClue 2 source.
    static std::unique_ptr<GeoClueSource> open(Callbacks callbacks);
};

}  // namespace location
