#pragma once
// Directions to a location memo's place: the tap on a location bubble's map picture opens the map
// service's directions page in the browser.

#include "Tallowmark/model/MemoItem.hpp"

namespace tallowmark {

// Opens directions to the memo's `latitude` and `longitude`. Coordinates that are not finite
// decimal numbers in range open nothing (never directions to 0, 0); false then, and when the
// desktop refused the address.
bool openMapDirections(const MemoItem& memo);

}  // namespace tallowmark
