// Layout rules of the view layer, as a table: each case builds a tree in a window of a given
// size (no safe areas unless stated) and checks the frames of named pieces.

#include <gtest/gtest.h>

#include <map>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

Element box(const std::string& name, double w, double h) {
    return Fill(Color::black()).frame(w, h).accessibilityIdentifier(name);
}
// A fill with no frame takes whatever size it is offered; the equal-sharing case below relies on
// this when it expects 150 by 100 for each fill.
Element flexible(const std::string& name) {
    return Fill(Color::gray()).accessibilityIdentifier(name);
}
// Long enough to need several lines at the 120-point width used by the wrapping test.
const std::string longText =
    "The quick brown fox jumps over the lazy dog while the cat sleeps on the warm windowsill";

struct LayoutCase {
    std::string name;
    QSizeF window;
    std::function<Element()> body;
    // Maps accessibility identifiers to whole rectangles in window coordinates; only the listed
    // identifiers are checked.
    std::map<std::string, QRectF> expected;
};

// gtest calls this to print a parameter, so a failing case is reported by its name.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class LayoutRules : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutRules, FramesMatch) {
    const auto& c = GetParam();
    TestHost host(c.window, EdgeInsets{});
    // The outer frame fills the window and aligns top-leading, so each case's content starts at
    // the origin.
    host.show([&] {
        return c.body().frame(FrameLimits{
            .maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading});
    });
    // Each listed piece is checked on all four coordinates within 0.01. ASSERT stops the case at
    // the first identifier with no frame.
    for (const auto& [name, expected] : c.expected) {
        auto frame = host.frame(byId(name));
        ASSERT_TRUE(frame.has_value()) << name;
        EXPECT_NEAR(frame->x(), expected.x(), 0.01) << name;
        EXPECT_NEAR(frame->y(), expected.y(), 0.01) << name;
        EXPECT_NEAR(frame->width(), expected.width(), 0.01) << name;
        EXPECT_NEAR(frame->height(), expected.height(), 0.01) << name;
    }
}

// The last argument names each instantiated test after its case, so gtest needs those names to be
// letters, digits and underscores. In the first case the stack height 88 = 50 + 8 + 30 shows a
// default spacing of 8, and the narrower child is centred at (100 - 80) / 2 = 10.
INSTANTIATE_TEST_SUITE_P(
    Table, LayoutRules,
    ::testing::Values(
        LayoutCase{"vstack_default_spacing_sums_children",
                   {300, 300},
                   [] { return VStack({box("a", 100, 50), box("b", 80, 30)}).accessibilityIdentifier("s"); },
                   {{"s", {0, 0, 100, 88}}, {"a", {0, 0, 100, 50}}, {"b", {10, 58, 80, 30}}}},
        LayoutCase{"hstack_spacer_takes_the_rest",
                   {300, 100},
                   [] {
                       // The spacer absorbs all free width, so the stack fills 300 and b sits at
                       // 300 - 50 = 250. In the next case two bare fills split 300 into 150 each.
                       // In the case after that the fixed box is sized first, leaving 300 - 100 -
                       // 10 = 190 for the fill, and the box is centred vertically at (100 - 40) /
                       // 2 = 30.
                       return HStack({box("a", 50, 20), Spacer(), box("b", 50, 20)})
                           .accessibilityIdentifier("s");
                   },
                   {{"s", {0, 0, 300, 20}}, {"a", {0, 0, 50, 20}}, {"b", {250, 0, 50, 20}}}},
        LayoutCase{"equal_flexible_children_share_evenly",
                   {300, 100},
                   [] { return HStack({.spacing = 0}, {flexible("a"), flexible("b")}); },
                   {{"a", {0, 0, 150, 100}}, {"b", {150, 0, 150, 100}}}},
        LayoutCase{"least_flexible_child_is_sized_first",
                   {300, 100},
                   [] { return HStack({.spacing = 10}, {flexible("c"), box("a", 100, 40)}); },
                   {{"c", {0, 0, 190, 100}}, {"a", {200, 30, 100, 40}}}},
        LayoutCase{"vstack_alignment_leading",
                   {300, 300},
                   [] {
                       // With spacing 0, b starts right under a at y 10, and leading alignment
                       // keeps it at x 0 instead of centring it at 30.
                       return VStack({.alignment = Alignment::leading, .spacing = 0},
                                     {box("a", 100, 10), box("b", 40, 10)});
                   },
                   {{"b", {0, 10, 40, 10}}}},
        LayoutCase{"hstack_alignment_top",
                   {300, 300},
                   [] {
                       // Top alignment puts b at y 0 rather than centring it at 30. In the two
                       // frame cases that follow, a 20-point box is centred at (100 - 20) / 2 = 40
                       // and (60 - 20) / 2 = 20, or pushed to 80, 40 by bottom-trailing alignment.
                       return HStack({.alignment = Alignment::top, .spacing = 0},
                                     {box("a", 10, 100), box("b", 10, 40)});
                   },
                   {{"b", {10, 0, 10, 40}}}},
        LayoutCase{"fixed_frame_centres_child",
                   {300, 300},
                   [] { return box("a", 20, 20).frame(100, 60).accessibilityIdentifier("f"); },
                   {{"f", {0, 0, 100, 60}}, {"a", {40, 20, 20, 20}}}},
        LayoutCase{"fixed_frame_alignment",
                   {300, 300},
                   [] { return box("a", 20, 20).frame(100, 60, Alignment::bottomTrailing); },
                   {{"a", {80, 40, 20, 20}}}},
        LayoutCase{"max_width_infinity_fills_proposal",
                   {300, 300},
                   [] {
                       // An infinite maximum width makes the frame take the whole proposed 300
                       // while keeping the child's height of 20. In the next case a minimum width
                       // of 100 widens the frame around a 50-point child, which is centred at 25.
                       return box("a", 20, 20)
                           .frame(FrameLimits{.maxWidth = infinity, .alignment = Alignment::leading})
                           .accessibilityIdentifier("f");
                   },
                   {{"f", {0, 0, 300, 20}}, {"a", {0, 0, 20, 20}}}},
        LayoutCase{"min_width_grows_small_child",
                   {300, 300},
                   [] { return box("a", 50, 20).frame(FrameLimits{.minWidth = 100}).accessibilityIdentifier("f"); },
                   {{"f", {0, 0, 100, 20}}, {"a", {25, 0, 50, 20}}}},
        LayoutCase{"max_height_caps_flexible_child",
                   {300, 300},
                   [] {
                       // The width fills 300, but the cap of 1 wins over the fill's wish for all
                       // the height.
                       return flexible("c").frame(FrameLimits{.maxWidth = infinity, .maxHeight = 1});
                   },
                   {{"c", {0, 0, 300, 1}}}},
        LayoutCase{"padding_default_and_edges",
                   {300, 300},
                   [] {
                       // 82 = 50 + 2 × 16 shows the default padding of 16 on every edge. b has
                       // only 5 on its leading side, so its x is 5 and its y follows p at 82.
                       return VStack({.alignment = Alignment::leading, .spacing = 0},
                                     {box("a", 50, 50).padding().accessibilityIdentifier("p"),
                                      box("b", 10, 10).padding(Edge::leading, 5)});
                   },
                   {{"p", {0, 0, 82, 82}}, {"a", {16, 16, 50, 50}}, {"b", {5, 82, 10, 10}}}},
        LayoutCase{"background_and_overlay_take_the_modified_size",
                   {300, 300},
                   [] {
                       // Background and overlay wrap the 60 by 40 result. The fill is sized to
                       // exactly that, and the top-trailing dot lands at 60 - 10 = 50. In the next
                       // case top-leading alignment puts the small box at the origin.
                       return box("a", 60, 40)
                           .background(flexible("bg"))
                           .overlay(box("dot", 10, 10), Alignment::topTrailing);
                   },
                   {{"bg", {0, 0, 60, 40}}, {"dot", {50, 0, 10, 10}}}},
        LayoutCase{"zstack_aligns_children",
                   {300, 300},
                   [] { return ZStack(Alignment::topLeading, {box("big", 100, 100), box("s", 10, 10)}); },
                   {{"s", {0, 0, 10, 10}}}},
        LayoutCase{"offset_moves_without_moving_siblings",
                   {300, 300},
                   [] {
                       // The offset shifts a by (5, 7), but b is still placed as if a sat at the
                       // origin, at y 10.
                       return VStack({.spacing = 0},
                                     {box("a", 10, 10).offset(5, 7), box("b", 10, 10)});
                   },
                   {{"a", {5, 7, 10, 10}}, {"b", {0, 10, 10, 10}}}},
        LayoutCase{"geometry_reader_takes_proposal_and_places_top_leading",
                   {200, 100},
                   [] {
                       // The reader takes the whole 200 by 100 window and places what it builds at
                       // its top-leading corner. Halving the width and quartering the height gives
                       // 100 by 25.
                       return GeometryReader([](const GeometryProxy& g) {
                           return box("a", g.width() / 2, g.height() / 4);
                       });
                   },
                   {{"a", {0, 0, 100, 25}}}},
        LayoutCase{"layout_priority_is_sized_first",
                   {100, 100},
                   [] {
                       // Both fills would take all the space. The one with priority 1 is sized
                       // first and gets 100 - 10 = 90, leaving the other its minimum of 10.
                       return HStack({.spacing = 0},
                                     {flexible("low").frame(FrameLimits{.minWidth = 10}),
                                      flexible("high").frame(FrameLimits{.minWidth = 10}).layoutPriority(1)});
                   },
                   {{"low", {0, 0, 10, 100}}, {"high", {10, 0, 90, 100}}}},
        LayoutCase{"divider_is_one_point_across_the_axis",
                   {200, 100},
                   [] {
                       // The divider spans the stack's 200-point width, is 1 point tall, and sits
                       // right under the 10-point box.
                       return VStack({.spacing = 0}, {box("a", 10, 10),
                                                      Divider().accessibilityIdentifier("d")});
                   },
                   {{"d", {0, 10, 200, 1}}}},
        LayoutCase{"stack_in_a_scroll_view_keeps_ideal_lengths",
                   {300, 300},
                   [] {
                       // Inside a scroll view the vertical length is unbounded, so the infinite
                       // maximum height keeps the box's 48 instead of filling 300, while the width
                       // still fills 300. Spacer(16) adds its 16 above, which puts the frame at y
                       // 16.
                       return ScrollView(VStack(
                           {.spacing = 0},
                           {Spacer(16),
                            box("a", 10, 48)
                                .frame(FrameLimits{.maxWidth = infinity, .maxHeight = infinity})
                                .accessibilityIdentifier("f")}));
                   },
                   {{"f", {0, 16, 300, 48}}}},
        LayoutCase{"spacer_min_length_holds_when_space_runs_out",
                   {100, 100},
                   [] {
                       // 80 + 16 + 80 = 176 exceeds the 100-point window. The spacer keeps its
                       // minimum of 16, so the stack overflows to 176 and b starts at 96.
                       return HStack({.spacing = 0}, {box("a", 80, 10), Spacer(16), box("b", 80, 10)})
                           .accessibilityIdentifier("s");
                   },
                   {{"s", {0, 0, 176, 10}}, {"b", {96, 0, 80, 10}}}}),
    [](const auto& info) { return info.param.name; });

TEST(TextLayout, WrapsAtProposedWidthAndUsesWholeLines) {
    TestHost host(QSizeF(120, 400), EdgeInsets{});
    // The height is compared against measureText with this same font, so the test does not depend
    // on which face is actually found.
    Font font = Font::custom("PingFang SC", 17);
    host.show([&] {
        // The frame leaves the width to the 120-point window and sets no height limit, so the text
        // can take as many lines as it needs.
        return Text(longText).font(font).frame(
            FrameLimits{.maxHeight = infinity, .alignment = Alignment::topLeading});
    });
    auto frame = host.frame(byText(longText));
    ASSERT_TRUE(frame);
    // This measurement at width 120 is the reference: the placed frame must have exactly its
    // height.
    QSizeF measured = measureText(longText, font, 120);
    EXPECT_LE(frame->width(), 120);
    EXPECT_NEAR(frame->height(), measured.height(), 0.01);
    QSizeF oneLine = measureText("Fox", font, std::nullopt);
    EXPECT_GT(frame->height(), 3 * oneLine.height() - 0.01);  // several lines
    // A whole-number ratio to the height of one line means no line is cut partway.
    double lines = frame->height() / oneLine.height();
    EXPECT_NEAR(lines, std::round(lines), 0.01);
}

TEST(TextLayout, UnspecifiedWidthGivesOneLineAndShortHeightTruncates) {
    Font font = Font::body();
    // A width of nullopt asks for the ideal size, which is a single line however long the text is,
    // so its height equals the height of a line holding only "A".
    QSizeF ideal = measureText(longText, font, std::nullopt);
    QSizeF line = measureText("A", font, std::nullopt);
    EXPECT_NEAR(ideal.height(), line.height(), 0.01);
    TestHost host(QSizeF(120, 400), EdgeInsets{});
    host.show([&] {
        // The frame leaves room for two lines plus one point. The placed text is expected to take
        // exactly two lines, dropping the rest rather than showing part of a third.
        return Text(longText).frame(120, line.height() * 2 + 1).accessibilityIdentifier("f");
    });
    auto frame = host.frame(byText(longText));
    ASSERT_TRUE(frame);
    EXPECT_NEAR(frame->height(), line.height() * 2, 0.01);
}

TEST(TextLayout, MissingFamilyFallsBackToSystemFaceAtSamePixelSize) {
    Font missing = Font::custom("No Such Family Anywhere", 17);
    // The pixel size is kept even though the family is unknown, and the family used is the one the
    // system font has at that size.
    EXPECT_EQ(missing.qfont().pixelSize(), 17);
    EXPECT_EQ(missing.qfont().family(), Font::system(17).qfont().family());
}

TEST(TextLayout, MeasurementsAreCachedPerTextFontAndWidth) {
    // Both the cache and its counters start empty, so the counts below do not depend on earlier
    // tests.
    clearTextMeasureCache();
    resetTextMeasureStats();
    Font font = Font::body();
    double first = textHeight("cache me", font, 200);
    double again = textHeight("cache me", font, 200);
    EXPECT_EQ(first, again);
    EXPECT_EQ(textMeasureStats().measured, 1u);
    EXPECT_EQ(textMeasureStats().cacheHits, 1u);
    // A different width is a different cache key, so this call measures again.
    textHeight("cache me", font, 150);
    EXPECT_EQ(textMeasureStats().measured, 2u);
}

TEST(SafeArea, ContentStaysInsideAndIgnoringExtendsUnderBars) {
    TestHost host;  // the phone window
    host.show([] { return ZStack({flexible("under").ignoresSafeArea(), flexible("inside")}); });
    EXPECT_EQ(*host.frame(byId("under")), QRectF(0, 0, 390, 844));
    // 844 - 47 - 34 leaves the area between a 47-point top inset and a 34-point bottom inset.
    EXPECT_EQ(*host.frame(byId("inside")), QRectF(0, 47, 390, 844 - 47 - 34));
}

TEST(Shapes, RoundedCornersClampRadiiToHalfTheSides) {
    Shape shape = RoundedCornerShape(40, 40, 40, 40);
    QPainterPath path = shape.path(QRectF(0, 0, 60, 30));
    // Radius 40 is cut to 15: the corner point is outside, the middle of the left side inside.
    EXPECT_FALSE(path.contains(QPointF(1, 1)));
    EXPECT_TRUE(path.contains(QPointF(1, 15)));
    // With the first two radii zero and the other two 10, the point near the top-left corner is
    // inside the path while the point near the bottom-left corner falls in the rounded cut.
    QPainterPath square = RoundedCornerShape(0, 0, 10, 10).path(QRectF(0, 0, 200, 30));
    EXPECT_TRUE(square.contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(square.contains(QPointF(0.5, 29.5)));
}

}  // namespace

namespace {

TEST(Navigation, ContentSitsBelowTheBarAndBackgroundsReachUnderIt) {
    TestHost host;
    host.show([] {
        return NavigationStack(NavigationBar{.title = "Memo", .trailing = Button("Edit", [] {})},
                               VStack({Text("first"), Spacer()})
                                   .frame(FrameLimits{.maxWidth = infinity})
                                   .background(flexible("bg").ignoresSafeArea()));
    });
    auto title = *host.frame(byText("Memo"));
    // The title is centred in the bar below the status bar, Edit ends 16 points before the right
    // edge of the 390-point window, content starts right under the bar, and the background that
    // ignores the safe area covers the whole window.
    EXPECT_NEAR(title.center().y(), statusBarHeight + navigationBarHeight / 2, 0.5);
    EXPECT_NEAR(host.frame(byText("Edit"))->right(), 390 - 16, 0.5);
    EXPECT_NEAR(host.frame(byText("first"))->top(), statusBarHeight + navigationBarHeight, 0.5);
    EXPECT_EQ(*host.frame(byId("bg")), QRectF(0, 0, 390, 844));
}

}  // namespace

namespace {

TEST(TextLayout, MinimumProbeCountsOneGlyphPerLine) {
    Font font = Font::body();
    double line = measureText("A", font, std::nullopt).height();
    // Width 0 forces a break after every glyph. Each line still keeps one glyph, so the width is
    // positive but narrower than two glyphs side by side.
    QSizeF probe = measureText("ab c\n\nd", font, 0.0);
    EXPECT_NEAR(probe.height(), 5 * line, 0.01);  // a, b, c, the empty paragraph, d
    EXPECT_GT(probe.width(), 0);
    EXPECT_LT(probe.width(), measureText("ab", font, std::nullopt).width());
}

}  // namespace

namespace {

TEST(TextLayout, IdealSizeIsOneLineAsWideAsTheText) {
    Font font = Font::body();
    QSizeF ab = measureText("ab", font, std::nullopt);
    QSizeF abab = measureText("abab", font, std::nullopt);
    EXPECT_GT(ab.width(), 10);
    // The ideal width grows with the text: four glyphs measure about twice two, within one point.
    EXPECT_NEAR(abab.width(), 2 * ab.width(), 1.0);
    TestHost host(QSizeF(300, 300), EdgeInsets{});
    // fixedSize gives the text its ideal single-line width instead of the width it is offered.
    host.show([] { return HStack({Text("ideal")}).fixedSize(); });
    EXPECT_NEAR(host.frame(byText("ideal"))->width(),
                measureText("ideal", Font::body(), std::nullopt).width(), 0.01);
    EXPECT_GT(host.frame(byText("ideal"))->width(), 20);
}

}  // namespace
