/*
 * Posts the reset notice with no object on the default center; every row observing it closes.
 */
#include "Tallowmark/swipe/SwipeCellReset.hpp"

#include "platform/foundation/NotificationCenter.hpp"

namespace tallowmark {

void dismissAllSwipeCells() {
    foundation::NotificationCenter::defaultCenter().post(kSwipeCellResetNotice);
}

}  // namespace tallowmark
