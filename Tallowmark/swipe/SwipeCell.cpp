/*
 * Builds swipe rows and scroll watchers as keyed children of the owner view.
 */
#include "Tallowmark/swipe/SwipeCell.hpp"

namespace tallowmark {

ui::Element swipeCell(ui::View& owner, const std::string& key, SwipeCellInputs inputs,
                      SwipeCellSlotPosition cellPosition, bool disable) {
    // A row with no sides, or a disabled one, is built inline, so it has no SwipeCellModifier and
    // none of its state.
    if (cellPosition == SwipeCellSlotPosition::none || disable)
        return inputs.content(owner);
    return owner.embed<SwipeCellModifier>(key, std::move(inputs), cellPosition);
}

ui::Element scrollNotificationForScrollViewInject(ui::View& owner, const std::string& key,
                                                  ScrollWatcherInputs inputs) {
    return owner.embed<ScrollNotificationForScrollViewInject>(key, std::move(inputs));
}

}  // namespace tallowmark
