// A right-to-left environment mirrors where children are placed.

#include <gtest/gtest.h>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

Element box(const std::string& name, double w, double h) {
    return Fill(Color::black()).frame(w, h).accessibilityIdentifier(name);
}

struct DirectionCase {
    std::string name;
    std::function<Element()> body;
    std::map<std::string, double> leftToRightX, rightToLeftX;
};

void PrintTo(const DirectionCase& c, std::ostream* os) {
    *os << c.name;
}

class LayoutDirectionRules : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(LayoutDirectionRules, PlacesChildrenByDirection) {
    const auto& c = GetParam();
    // Each case is laid out twice, each time in a fresh 300 by 300 host. The direction is applied
    // to the case's own body, and an outer frame fills the window from its top-left corner, so
    // every expected x is measured from the window's left edge.
    for (auto direction : {LayoutDirection::leftToRight, LayoutDirection::rightToLeft}) {
        TestHost host(QSizeF(300, 300), EdgeInsets{});
        host.show([&] {
            return c.body().layoutDirection(direction).frame(FrameLimits{
                .maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading});
        });
        // Picks the table of expected x values that belongs to the direction being laid out in
        // this pass of the loop.
        const auto& expected =
            direction == LayoutDirection::leftToRight ? c.leftToRightX : c.rightToLeftX;
        for (const auto& [name, x] : expected) {
            auto frame = host.frame(byId(name));
            // ASSERT ends the whole test at the first missing identifier, so the remaining
            // direction is not checked either.
            ASSERT_TRUE(frame) << name;
            // Only x is compared: mirroring moves pieces sideways, and the cases do not depend on
            // their vertical positions.
            EXPECT_NEAR(frame->x(), x, 0.01)
                << name << (direction == LayoutDirection::leftToRight ? " ltr" : " rtl");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayoutDirectionRules,
    ::testing::Values(
        DirectionCase{"hstack_order",
                      [] {
                          // Left to right, first sits at 0 and second at 50 + 10 = 60. Right to
                          // left, leading is the right edge of the 200-point frame, so first spans
                          // 150..200 and second starts at 150 - 10 - 30 = 110.
                          return HStack({.spacing = 10},
                                        {box("first", 50, 10), box("second", 30, 10)})
                              .frame(200, 10, Alignment::leading);
                      },
                      {{"first", 0}, {"second", 60}},
                      {{"first", 150}, {"second", 110}}},
        DirectionCase{"vstack_leading_alignment",
                      [] {
                          // The stack is as wide as its widest child (100). Right to left, leading
                          // alignment puts the narrow box against the right side at 100 - 20 = 80,
                          // while the wide one stays at 0.
                          return VStack({.alignment = Alignment::leading},
                                        {box("wide", 100, 10), box("narrow", 20, 10)});
                      },
                      {{"wide", 0}, {"narrow", 0}},
                      {{"wide", 0}, {"narrow", 80}}},
        DirectionCase{"frame_alignment_and_padding",
                      [] {
                          // The leading padding makes a 30-point piece. Left to right it sits at 0
                          // with inner at 10. Right to left it sits at 70..100 with the padding on
                          // its right, which leaves inner at 70.
                          return box("inner", 20, 20)
                              .padding(Edge::leading, 10)
                              .frame(100, 20, Alignment::leading);
                      },
                      {{"inner", 10}},
                      {{"inner", 70}}},
        DirectionCase{
            "overlay_alignment",
            [] {
                // Trailing is the right edge left to right (100 - 10 = 90) and the left edge right
                // to left (0).
                return box("base", 100, 20).overlay(box("badge", 10, 10), Alignment::topTrailing);
            },
            {{"badge", 90}},
            {{"badge", 0}}},
        DirectionCase{"offset_is_not_mirrored",
                      [] {
                          // Right to left, the 40-point stack sits at 60..100 and moved lands at
                          // 80. Its offset still adds +5 to give 85, so the sign of an offset is
                          // kept in both directions.
                          return HStack({.spacing = 0},
                                        {box("moved", 20, 20).offset(5, 0), box("still", 20, 20)})
                              .frame(100, 20, Alignment::leading);
                      },
                      {{"moved", 5}, {"still", 20}},
                      {{"moved", 85}, {"still", 60}}},
        DirectionCase{"left_to_right_inside_is_kept",
                      [] {
                          // The inner stack is forced left to right, so a and b keep their order
                          // inside it (80, 90). The outer right-to-left stack still places that
                          // 20-point group first, at the right edge, and c after it at 70.
                          return HStack(
                                     {.spacing = 0},
                                     {HStack({.spacing = 0}, {box("a", 10, 10), box("b", 10, 10)})
                                          .layoutDirection(LayoutDirection::leftToRight),
                                      box("c", 10, 10)})
                              .frame(100, 10, Alignment::leading);
                      },
                      {{"a", 0}, {"b", 10}, {"c", 20}},
                      {{"a", 80}, {"b", 90}, {"c", 70}}}));

TEST(LayoutDirection, TouchesFollowTheMirroredPlaces) {
    TestHost host(QSizeF(200, 100), EdgeInsets{});
    std::vector<std::string> tapped;
    host.show([&] {
        return HStack({.spacing = 0}, {Fill(Color::rgb(255, 0, 0)).frame(50, 50).onTapGesture([&] {
                                           tapped.push_back("first");
                                       }),
                                       Fill(Color::rgb(0, 0, 255)).frame(50, 50).onTapGesture([&] {
                                           tapped.push_back("second");
                                       })})
            .frame(200, 50, Alignment::leading)
            .layoutDirection(LayoutDirection::rightToLeft);
    });
    // Right to left, the 100 points of boxes fill 100..200 with first on the right. So 175 hits
    // first, 125 hits second, and 25 lands on empty space, which leaves exactly two recorded taps.
    host.tapAt({175, 50});
    host.tapAt({125, 50});
    host.tapAt({25, 50});
    EXPECT_EQ(tapped, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
