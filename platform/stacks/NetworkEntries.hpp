#pragma once
// The entry points of the location's web services through Qt Network: the place of a position
// (platform/location/Geocoder.hpp) and map tiles (platform/location/TileLoader.hpp). They are used
// only once the user makes or opens a location memo, and Qt Network with its proxy, Kerberos and
// compression libraries is a large part of what a start loads, so they have a small module of
// their own ("tallowmark-network.so", beside the program), loaded the first time one of them is
// called.

#include <QByteArray>
#include <functional>
#include <string>

#include "platform/location/Geocoder.hpp"
#include "platform/location/TileLoader.hpp"

namespace stacks {

// Changed whenever NetworkEntries changes: a module of another build is refused.
inline constexpr int kNetworkEntriesVersion = 2;

struct NetworkEntries {
    int version = kNetworkEntriesVersion;
    location::Geocoder& (*geocoder)();
    void (location::Geocoder::*reverse)(location::Coordinate coordinate,
                                        std::function<void(location::GeocodeResult)> done);
    location::TileLoader& (*tileLoader)();
    location::TileLoader::FetchId (location::TileLoader::*fetch)(
        const location::TileKey& key,
        std::function<void(const QByteArray& bytes, const std::string& error)> done);
    void (location::TileLoader::*cancel)(location::TileLoader::FetchId fetch);
};

// The module's entries, loaded on the first call. A program whose module is missing or does not
// load cannot go on: it says why and ends.
const NetworkEntries& networkLoaded();

}  // namespace stacks

// The module's one exported symbol.
extern "C" const stacks::NetworkEntries* tallowmark_network_entries();
