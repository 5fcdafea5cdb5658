#pragma once
// Sizes, proposals, alignments and insets of the layout. Points are Qt logical pixels.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <limits>
#include <optional>

namespace ui {

inline constexpr double infinity = std::numeric_limits<double>::infinity();
inline constexpr double defaultSpacing = 8;
inline constexpr double defaultPadding = 16;

// What a parent offers: per dimension a number, or nullopt ("your ideal size").
// 0 asks for the minimum, infinity for the maximum.
struct Proposal {
    std::optional<double> width;
    std::optional<double> height;

    static Proposal unspecified() { return {}; }
    static Proposal of(QSizeF size) { return {size.width(), size.height()}; }
    bool operator==(const Proposal&) const = default;
};

enum class HAlign { leading, center, trailing };
enum class VAlign { top, center, bottom };

// A 2D alignment; VStack reads only `h`, HStack only `v`, ZStack and frames both.
struct Alignment {
    HAlign h = HAlign::center;
    VAlign v = VAlign::center;

    static const Alignment center, leading, trailing, top, bottom, topLeading, topTrailing,
        bottomLeading, bottomTrailing;
    bool operator==(const Alignment&) const = default;
};
inline constexpr Alignment Alignment::center{HAlign::center, VAlign::center};
inline constexpr Alignment Alignment::leading{HAlign::leading, VAlign::center};
inline constexpr Alignment Alignment::trailing{HAlign::trailing, VAlign::center};
inline constexpr Alignment Alignment::top{HAlign::center, VAlign::top};
inline constexpr Alignment Alignment::bottom{HAlign::center, VAlign::bottom};
inline constexpr Alignment Alignment::topLeading{HAlign::leading, VAlign::top};
inline constexpr Alignment Alignment::topTrailing{HAlign::trailing, VAlign::top};
inline constexpr Alignment Alignment::bottomLeading{HAlign::leading, VAlign::bottom};
inline constexpr Alignment Alignment::bottomTrailing{HAlign::trailing, VAlign::bottom};

// Which way leading runs. Right-to-left mirrors the placement of children inside their parent
// (the first child of an HStack at the right, leading alignment and padding on the right);
// offsets, drawing and the pictures themselves are not mirrored.
enum class LayoutDirection { leftToRight, rightToLeft };

// Places a child of `size` inside `bounds` by `alignment`.
QRectF aligned(QSizeF size, const QRectF& bounds, Alignment alignment);

// Edges and sets of edges: Edge::top | Edge::bottom.
enum class Edge : unsigned { top = 1, leading = 2, bottom = 4, trailing = 8 };
struct Edges {
    unsigned bits = 0;
    constexpr Edges(Edge edge) : bits(unsigned(edge)) {}
    constexpr explicit Edges(unsigned value) : bits(value) {}
    constexpr bool has(Edge edge) const { return (bits & unsigned(edge)) != 0; }
    bool operator==(const Edges&) const = default;
};
constexpr Edges operator|(Edges a, Edges b) {
    return Edges(a.bits | b.bits);
}
constexpr Edges operator|(Edge a, Edge b) {
    return Edges(a) | Edges(b);
}
inline constexpr Edges allEdges{15u};
inline constexpr Edges horizontalEdges = Edge::leading | Edge::trailing;
inline constexpr Edges verticalEdges = Edge::top | Edge::bottom;

struct EdgeInsets {
    double top = 0, leading = 0, bottom = 0, trailing = 0;

    static EdgeInsets all(double v) { return {v, v, v, v}; }
    static EdgeInsets of(Edges edges, double v);
    bool operator==(const EdgeInsets&) const = default;
};

// A point in unit coordinates of a rectangle (anchors for scrolling).
struct UnitPoint {
    double x = 0.5, y = 0.5;
    static const UnitPoint top, center, bottom;
};
inline constexpr UnitPoint UnitPoint::top{0.5, 0};
inline constexpr UnitPoint UnitPoint::center{0.5, 0.5};
inline constexpr UnitPoint UnitPoint::bottom{0.5, 1};

// The phone window the screens are designed for.
inline constexpr double windowWidth = 390;
inline constexpr double windowHeight = 844;
inline constexpr double statusBarHeight = 47;
inline constexpr double homeIndicatorHeight = 34;

}  // namespace ui
