#pragma once
// Alignment guides: where a child lines up with its siblings in a stack, or with the frame or
// overlay it sits in. By default a guide is the edge or centre it names; alignmentGuide moves it.
// A stack aligned leading puts every child's leading guide on one line:
//     ZStack(Alignment::leading, {
//         Fill(Color::red()).frame(60, 40),
//         Text("Delete").alignmentGuide(HAlign::leading,
//                                       [](const ViewDimensions& d) { return d[HAlign::leading] -
//                                       30; }),
//     })   // the text starts 30 points after the rectangle's leading edge
// Guides are measured leading to trailing, whatever the layout direction. A frame or padding
// starts guides of its own: a guide set inside it does not reach its container.

#include <optional>

#include "platform/ui/core/Geometry.hpp"

namespace ui {

class Node;

// The size of the element whose guide is computed, and its guides as they stand.
struct ViewDimensions {
    double width = 0;
    double height = 0;
    const Node* node = nullptr;  // the element inside the modifier (its own guides), or none

    double operator[](HAlign guide) const;
    double operator[](VAlign guide) const;
};

}  // namespace ui
