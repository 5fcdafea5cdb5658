#include "Tallowmark/bubbles/MapDirections.hpp"

#include "platform/foundation/Localization.hpp"
#include "platform/location/Directions.hpp"
#include "platform/ui/host/Notice.hpp"

namespace tallowmark {

namespace {

constexpr const char* kNoBrowser =
    "The map could not be opened: no web browser is set up on this desktop";

}  // namespace

// A tap that opens nothing says why in the window, also when the desktop's opener found no
// browser only after the tap.
bool openMapDirections(const MemoItem& memo) {
    if (location::openDirections(memo.latitude, memo.longitude,
                                 [] { ui::showNotice(foundation::localized(kNoBrowser)); }))
        return true;
    bool placed = location::directionsURL(memo.latitude, memo.longitude).has_value();
    ui::showNotice(foundation::localized(
        placed ? kNoBrowser : "This location memo has no position to show on a map"));
    return false;
}

}  // namespace tallowmark
