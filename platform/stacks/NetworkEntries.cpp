// The network module's table of entry points, bound inside the module.

#include "platform/stacks/NetworkEntries.hpp"

extern "C" __attribute__((visibility("default"))) const stacks::NetworkEntries*
tallowmark_network_entries() {
    static const stacks::NetworkEntries entries{
        .geocoder = &location::Geocoder::shared,
        .reverse = &location::Geocoder::reverse,
        .tileLoader = &location::TileLoader::shared,
        .fetch = &location::TileLoader::fetch,
        .cancel = &location::TileLoader::cancel,
    };
    return &entries;
}
