#pragma once
// Reverse geocoding against a Nominatim-compatible service (the "location.geocoderURL" setting).
// Only the coordinate is sent. Requests leave at most one per second on the main queue's clock,
// in the order asked; answers arrive on the main thread. Main thread only.

#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/location/Coordinate.hpp"
#include "platform/location/Placemark.hpp"

namespace location {

struct GeocodeResult {
    std::optional<Placemark> placemark;  // nothing on failure
    std::string error;                   // why, on failure
};

class Geocoder {
  public:
    static constexpr double kMinimumInterval = 1.0;  // seconds between two requests
    static constexpr int kTransferTimeoutMs = 20000;
    // No place's answer is larger, and no lookup takes longer.
    static constexpr qint64 kMostAnswerBytes = 1 << 20;
    static constexpr double kLookupDeadline = 60;

    static Geocoder& shared();
    static void resetForTests();

    void reverse(Coordinate coordinate, std::function<void(GeocodeResult)> done);
    // Requests asked for and not yet sent.
    int queuedRequests() const;

    ~Geocoder();

  private:
    Geocoder();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The shared geocoder's reverse, as the program calls it: where the stacks' module is missing
// (platform/stacks), `done` is told why on a later turn.
void reverseGeocode(Coordinate coordinate, std::function<void(GeocodeResult)> done);

}  // namespace location
