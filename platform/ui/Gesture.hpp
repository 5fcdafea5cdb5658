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
    // A drag whose first movement is mostly vertical is declined and handed to the enclosing
    // scroll view (swipe rows inside a list).
    bool horizontalOnly = false;
    std::function<void(const DragValue&)> onChanged{};
    std::function<void(const DragValue&)> onEnded{};
};

inline constexpr double defaultLongPressDuration = 0.5;  // seconds
inline constexpr double multiTapInterval = 0.3;          // seconds between taps of a count
inline constexpr double tapSlop = 10;                    // points a tap may move

}  // namespace ui
