#pragma once
// Gesture descriptions attached with Element::gesture(); locations are in the local coordinates
// of the view carrying the gesture.

#include <QPointF>
#include <QSizeF>
#include <functional>

namespace ui {

struct DragValue {
    QPointF startLocation;
    QPointF location;
    QSizeF translation;  // location − startLocation
};

struct DragGesture {
    double minimumDistance = 10;
    // A drag whose first movement is mostly vertical is declined for the rest of the touch and
    // handed to the enclosing scroll view (swipe rows inside a list); the direction is judged
    // after `directionDistance` points.
    bool horizontalOnly = false;
    std::function<void(const DragValue&)> onChanged{};
    std::function<void(const DragValue&)> onEnded{};
};

struct TapGesture {
    int count = 1;
    std::function<void()> onEnded{};
};

// Which gestures stay active where a gesture is attached: its own, those of the views inside
// it, both (the default) or neither.
enum class GestureMask : unsigned { none = 0, gesture = 1, subviews = 2, all = 3 };
constexpr bool includes(GestureMask mask, GestureMask part) {
    return (unsigned(mask) & unsigned(part)) == unsigned(part);
}

inline constexpr double defaultLongPressDuration = 0.5;  // seconds
inline constexpr double multiTapInterval = 0.3;          // seconds between taps of a count
inline constexpr double tapSlop = 10;                    // points a tap may move
inline constexpr double directionDistance = 6;  // points before a drag's direction is judged

}  // namespace ui
