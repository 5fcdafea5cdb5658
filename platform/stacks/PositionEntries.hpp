#pragma once
// The entry point of the GeoClue 2 client (Qt Positioning, platform/location/GeoClueSource.hpp).
// The location source opens just after the program's first frame, which would load the whole
// stacks' module at every start if the client were there, so it has a small module of its own
// ("tallowmark-position.so", beside the program), loaded the first time the client is opened:
// only on a machine whose system bus has the location service.

#include <memory>

#include "platform/location/GeoClueSource.hpp"

namespace stacks {

// Changed whenever PositionEntries changes: a module of another build is refused.
inline constexpr int kPositionEntriesVersion = 1;

struct PositionEntries {
    int version = kPositionEntriesVersion;
    std::unique_ptr<location::GeoClueSource> (*openGeoClue)(
        location::GeoClueSource::Callbacks callbacks);
};

// The module's entries, loaded on the first call. A program whose module is missing or does not
// load cannot go on: it says why and ends.
const PositionEntries& positionLoaded();

}  // namespace stacks

// The module's one exported symbol.
extern "C" const stacks::PositionEntries* tallowmark_position_entries();
