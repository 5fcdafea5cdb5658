#include "Tallowmark/bubbles/MapDirections.hpp"

#include "platform/location/Directions.hpp"

namespace tallowmark {

bool openMapDirections(const MemoItem& memo) {
    return location::openDirections(memo.latitude, memo.longitude);
}

}  // namespace tallowmark
