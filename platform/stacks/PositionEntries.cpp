// The position module's table of entry points, bound inside the module.

#include "platform/stacks/PositionEntries.hpp"

extern "C" __attribute__((visibility("default"))) const stacks::PositionEntries*
tallowmark_position_entries() {
    static const stacks::PositionEntries entries{
        .openGeoClue = &location::GeoClueSource::open,
    };
    return &entries;
}
