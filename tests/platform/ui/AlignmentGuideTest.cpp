// Alignment guides move where a child lines up in stacks, frames and overlays.

#include <gtest/gtest.h>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// A black box of fixed size that the tests find again by its accessibility identifier.
Element box(const std::string& name, double w, double h) {
    return Fill(Color::black()).frame(w, h).accessibilityIdentifier(name);
}

// Lays body out in a window with no insets, stretched to fill it and pinned top-leading, so the
// rects read back are measured from the window's top-left corner; a missing name fails an
// expectation and yields an empty rect.
QRectF frameIn(std::function<Element()> body, const std::string& name, QSizeF window = {300, 300}) {
    TestHost host(window, EdgeInsets{});
    host.show([&] {
        return body().frame(FrameLimits{
            .maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading});
    });
    auto frame = host.frame(byId(name));
    EXPECT_TRUE(frame.has_value()) << name;
    return frame.value_or(QRectF());
}

// Each edge is compared within 0.01 point, which absorbs floating-point rounding in layout.
void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 0.01);
    EXPECT_NEAR(actual.y(), expected.y(), 0.01);
    EXPECT_NEAR(actual.width(), expected.width(), 0.01);
    EXPECT_NEAR(actual.height(), expected.height(), 0.01);
}

TEST(AlignmentGuide, ZStackLinesChildrenUpOnTheMovedGuideAndGrowsToHoldThem) {
    auto body = [] {
        return ZStack(Alignment::topLeading,
                      {box("back", 100, 50), box("moved", 40, 20)
                                                 .alignmentGuide(HAlign::leading,
                                                                 [](const ViewDimensions& d) {
                                                                     // The guide returns -30, so the shared alignment
                                                                     // line falls 30 before this box's own edge, which
                                                                     // puts the box 30 to the right of that line.
                                                                     return d[HAlign::leading] - 30;
                                                                 })
                                                 .alignmentGuide(VAlign::top,
                                                                 [](const ViewDimensions& d) {
                                                                     // A top guide of +10 puts the box's top 10 above the
                                                                     // shared line, and that is why the stack grows
                                                                     // upward.
                                                                     return d[VAlign::top] + 10;
                                                                 })})
            .accessibilityIdentifier("stack");
    };
    // The moved box starts 30 after the back's leading edge and 10 above its top: the stack grows
    // upward by 10 to hold it.
    expectRect(frameIn(body, "moved"), {30, 0, 40, 20});
    // The back box is pushed down 10 so that the moved box's top can sit at y = 0.
    expectRect(frameIn(body, "back"), {0, 10, 100, 50});
    // The height is 60: the back box's 50 plus the 10 that the moved box reaches above it.
    expectRect(frameIn(body, "stack"), {0, 0, 100, 60});
}

TEST(AlignmentGuide, VStackAndHStackUseTheGuideAcrossTheirAxis) {
    auto column = [] {
        return VStack(
            {.alignment = Alignment::trailing, .spacing = 0},
            {box("wide", 100, 10),
             box("narrow", 20, 10).alignmentGuide(HAlign::trailing, [](const ViewDimensions& d) {
                 // The guide is 10, half of the box's 20 width, so the line at the wide box's
                 // trailing edge x = 100 puts the narrow box at 100 − 10 = 90, reaching 110.
                 return d.width / 2;
             })});
    };
    // The narrow box's middle sits on the wide box's trailing edge.
    expectRect(frameIn(column, "narrow"), {90, 10, 20, 10});
    // The wide box stays at x = 0; the column widens to 110 to hold the narrow box rather than
    // moving the wide one.
    expectRect(frameIn(column, "wide"), {0, 0, 100, 10});

    auto row = [] {
        return HStack({.alignment = Alignment::center, .spacing = 0},
                      {box("tall", 10, 100),
                       box("low", 10, 20).alignmentGuide(VAlign::center, [](const ViewDimensions&) {
                           // A center guide of 0 puts the low box's top on the tall box's center
                           // line, y = 50, while it sits after the tall box's 10 of width.
                           return 0;
                       })});
    };
    expectRect(frameIn(row, "low"), {10, 50, 10, 20});
}

TEST(AlignmentGuide, FrameAndOverlayPutTheChildGuideOnTheirOwn) {
    auto framed = [] {
        return box("label", 60, 20)
            .alignmentGuide(HAlign::leading,
                            [](const ViewDimensions& d) { return d[HAlign::leading] - 25; })
            .frame(200, 40, Alignment::leading);
    };
    // The guide is −25, which places the label 25 inside the 200-wide frame; vertically it stays
    // centred, at (40 − 20) / 2 = 10.
    expectRect(frameIn(framed, "label"), {25, 10, 60, 20});

    auto overlaid = [] {
        // The badge's trailing guide is 0, its own leading edge, and it is centred vertically at
        // (40 − 20) / 2 = 10.
        return box("base", 200, 40)
            .overlay(box("badge", 20, 20)
                         .alignmentGuide(HAlign::trailing, [](const ViewDimensions&) { return 0; }),
                     Alignment::trailing);
    };
    // The badge's leading edge is on the base's trailing edge.
    expectRect(frameIn(overlaid, "badge"), {200, 10, 20, 20});
}

TEST(AlignmentGuide, AGuideReadsTheGuideSetInsideIt) {
    auto body = [] {
        return ZStack(
            Alignment::leading,
            {box("back", 100, 10),
             box("label", 20, 10)
                 .alignmentGuide(HAlign::leading, [](const ViewDimensions&) { return -10; })
                 .alignmentGuide(HAlign::leading, [](const ViewDimensions& d) {
                     // d[HAlign::leading] here reads the −10 set by the inner guide, so this guide
                     // yields −15 and the label sits 15 after the back box's leading edge.
                     return d[HAlign::leading] - 5;  // the inner guide, moved again
                 })});
    };
    expectRect(frameIn(body, "label"), {15, 0, 20, 10});
}

// A row's trailing button pulled wider than its width keeps its label at the row's outer edge.
TEST(AlignmentGuide, PulledButtonKeepsItsLabelAtTheOuterEdge) {
    const double rowWidth = 390, buttonWidth = 60;
    // The offsets are shorter than, equal to and longer than the button's width.
    for (double offset : {-40.0, -60.0, -150.0}) {
        auto body = [&] {
            // pulled is how far the row is dragged beyond the button's own width: 90 for −150, and
            // 0 for −40 and −60.
            double pulled = std::abs(offset) > buttonWidth ? std::abs(offset) - buttonWidth : 0;
            return ZStack(Alignment::leading,
                          {Fill(Color::rgb(255, 0, 0)),
                           Text("Del")
                               .frame(buttonWidth, std::nullopt)
                               .accessibilityIdentifier("label")
                               .alignmentGuide(HAlign::leading,
                                               [pulled](const ViewDimensions& d) {
                                                   // Moving the leading guide back by pulled shifts the
                                                   // label forward by the same amount, and this cancels
                                                   // the extra drag.
                                                   return d[HAlign::leading] - pulled;
                                               })})
                .frame(rowWidth, 60)
                .offset(rowWidth + offset, 0);
        };
        QRectF label = frameIn(body, "label", {rowWidth, 200});
        // For −150 the row starts at 390 − 150 = 240 and the label is shifted 90 further, to 330 =
        // 390 − 60; for −40 the label stays with the row at 350.
        double expectedLeft =
            std::abs(offset) > buttonWidth ? rowWidth - buttonWidth : rowWidth + offset;
        EXPECT_NEAR(label.left(), expectedLeft, 0.01) << offset;
    }
}

}  // namespace
