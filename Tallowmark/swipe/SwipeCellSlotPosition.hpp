/*
 * Converts the sides a row may open to and from raw integers, and tells whether a given side may
 * open.
 */
#pragma once
// Which sides of a row may be opened by dragging it.

#include <optional>

namespace tallowmark {

enum class SwipeCellSlotPosition { left = 0, right = 1, both = 2, none = 3 };

inline std::optional<SwipeCellSlotPosition> swipeCellSlotPosition(int rawValue) {
    // Values outside 0 to 3 give nullopt rather than an unnamed enumerator.
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return static_cast<SwipeCellSlotPosition>(rawValue);
}

inline int rawValue(SwipeCellSlotPosition position) {
    return static_cast<int>(position);
}

// both opens each side; none opens neither.
inline bool opensLeft(SwipeCellSlotPosition position) {
    return position == SwipeCellSlotPosition::left || position == SwipeCellSlotPosition::both;
}

inline bool opensRight(SwipeCellSlotPosition position) {
    return position == SwipeCellSlotPosition::right || position == SwipeCellSlotPosition::both;
}

}  // namespace tallowmark
