#include "Tallowmark/bubbles/MapDirections.hpp"

#include "platform/foundation/Localization.hpp"
#include "platform/location/Directions.hpp"
#include "platform/ui/host/Notice.hpp"

namespace tallowmark {

// A tap that opens nothing says why in the window.
bool openMapDirections(const MemoItem& memo) {
    if (location::openDirections(memo.latitude, memo.longitude))
        return true;
    bool placed = location::directionsURL(memo.latitude, memo.longitude).has_value();
    ui::showNotice(foundation::localized(
        placed ? "The map could not be opened: no web browser is set up on this desktop"
               : "This location memo has no position to show on a map"));
    return false;
}

}  // namespace tallowmark
