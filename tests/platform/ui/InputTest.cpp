// Touches reach the right node: taps (and counts), buttons (enabled or not), long presses,
// drags with a minimum distance, and vertical drags handed to the scroll view.

#include <gtest/gtest.h>

#include "platform/foundation/Clock.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// A tap goes only to the innermost handler under it; "plain" has none, so its tap reaches the
// stack's handler.
TEST(Input, TapReachesTheInnermostHandlerUnderThePoint) {
    TestHost host;
    std::vector<std::string> taps;
    host.show([&] {
        return VStack({Text("inner").onTapGesture([&] { taps.push_back("inner"); }), Text("plain")})
            .onTapGesture([&] { taps.push_back("outer"); });
    });
    host.tap(byText("inner"));
    host.tap(byText("plain"));
    EXPECT_EQ(taps, (std::vector<std::string>{"inner", "outer"}));
}

// Each row is as wide as the 300-point host; x = 150 falls on the spacer between the labels. The
// plain row has nothing there to hit, while contentShape(Rectangle()) makes the whole row catch
// the tap.
TEST(Input, EmptySpaceOfAStackIsNotHitUnlessGivenAContentShape) {
    TestHost host(QSizeF(300, 300), EdgeInsets{});
    int plain = 0, shaped = 0;
    host.show([&] {
        return VStack(
            {.spacing = 0},
            {HStack({Text("L"), Spacer(), Text("R")}).onTapGesture([&] { ++plain; }),
             HStack({Text("L2"), Spacer(), Text("R2")}).contentShape(Rectangle()).onTapGesture([&] {
                 ++shaped;
             })});
    });
    auto l = *host.frame(byText("L"));
    auto l2 = *host.frame(byText("L2"));
    host.tapAt(QPointF(150, l.center().y()));
    host.tapAt(QPointF(150, l2.center().y()));
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(shaped, 1);
}

// The high-priority tap on the outer node takes the tap, and the inner handler does not run at
// all.
TEST(Input, HighPriorityTapWinsOverInnerGestures) {
    TestHost host;
    std::vector<std::string> taps;
    host.show([&] {
        return Text("cell")
            .onTapGesture([&] { taps.push_back("inner"); })
            .highPriorityTapGesture([&] { taps.push_back("outer"); });
    });
    host.tap(byText("cell"));
    EXPECT_EQ(taps, std::vector<std::string>{"outer"});
}

// With a manual clock the first two taps happen at the same time and complete the count on the
// second; after the clock advances, the third tap begins a new count instead of completing
// another.
TEST(Input, DoubleTapFiresOnTheSecondTapOnly) {
    foundation::Clock::useManual(1000);
    TestHost host;
    int doubles = 0;
    host.show([&] { return Text("twice").onTapGesture([&] { ++doubles; }, 2); });
    host.tap(byText("twice"));
    EXPECT_EQ(doubles, 0);
    host.tap(byText("twice"));
    EXPECT_EQ(doubles, 1);
    foundation::Clock::advance(1);
    host.tap(byText("twice"));
    EXPECT_EQ(doubles, 1) << "a tap after the interval starts a new count";
    foundation::Clock::useSystem();
}

// The button reads `off` when the body is built, so it stays disabled until `off` changes and
// `pump` rebuilds it.
TEST(Input, DisabledButtonIgnoresTaps) {
    TestHost host;
    int pressed = 0;
    State<bool> off{true};
    host.show([&] { return Button("Send", [&] { ++pressed; }).disabled(*off); });
    host.tap(byText("Send"));
    EXPECT_EQ(pressed, 0);
    off = false;
    host.pump();
    host.tap(byText("Send"));
    EXPECT_EQ(pressed, 1);
}

// A 0.6 hold passes the 0.5 duration, so the long press fires and the tap does not; a 0.2 hold
// ends before it.
TEST(Input, LongPressFiresAfterItsDurationAndSuppressesTheTap) {
    foundation::Clock::useManual(2000);
    TestHost host;
    int longs = 0, taps = 0;
    host.show([&] {
        return Text("hold").onTapGesture([&] { ++taps; }).onLongPressGesture([&] { ++longs; }, 0.5);
    });
    host.longPress(byText("hold"), 0.6);
    EXPECT_EQ(longs, 1);
    EXPECT_EQ(taps, 0);
    host.longPress(byText("hold"), 0.2);
    EXPECT_EQ(longs, 1) << "released before the duration";
    foundation::Clock::useSystem();
}

// A 10-point drag stays under the 20-point minimum and reports nothing. The 60-point drag reports
// changes and ends with the translation from the start point, (-60, 5), and a start x of 100, the
// centre of the 200-wide pad in its own coordinates.
TEST(Input, DragReportsLocalTranslationAfterMinimumDistance) {
    TestHost host;
    std::vector<DragValue> changes;
    std::optional<DragValue> ended;
    host.show([&] {
        return Fill(Color::gray())
            .frame(200, 100)
            .accessibilityIdentifier("pad")
            .gesture(DragGesture{.minimumDistance = 20,
                                 .onChanged = [&](const DragValue& v) { changes.push_back(v); },
                                 .onEnded = [&](const DragValue& v) { ended = v; }});
    });
    QRectF pad = *host.frame(byId("pad"));
    host.dragAt(pad.center(), pad.center() + QPointF(-10, 0), 4);
    EXPECT_TRUE(changes.empty()) << "below the minimum distance";
    EXPECT_FALSE(ended);
    host.dragAt(pad.center(), pad.center() + QPointF(-60, 5), 6);
    ASSERT_TRUE(ended);
    EXPECT_NEAR(ended->translation.width(), -60, 0.01);
    EXPECT_NEAR(ended->translation.height(), 5, 0.01);
    EXPECT_NEAR(ended->startLocation.x(), 100, 0.01);  // local to the pad
    EXPECT_FALSE(changes.empty());
}

// 60 rows of 50 points each, every one with a sideways-only drag. A drag 200 points up is declined
// by the row's gesture and scrolls the list by exactly 200; a drag 80 points left reaches the
// row's gesture and leaves the offset at 200.
TEST(Input, VerticalDragOfAHorizontalOnlyGestureScrollsTheList) {
    TestHost host;
    int swipes = 0;
    std::vector<std::string> ids;
    for (int i = 0; i < 60; ++i)
        ids.push_back("row" + std::to_string(i));
    std::optional<ScrollProxy> proxy;
    host.show([&] {
        return ScrollReader([&](const ScrollProxy& p) {
            proxy = p;
            return ScrollView(LazyVStack(
                {.spacing = 0}, ids, [](const std::string& s) { return s; },
                [&](const std::string& s) {
                    return Text(s)
                        .frame(FrameLimits{.maxWidth = infinity})
                        .frame(std::nullopt, 50)
                        .contentShape(Rectangle())
                        .gesture(DragGesture{.horizontalOnly = true,
                                             .onChanged = [&](const DragValue&) { ++swipes; }});
                }));
        });
    });
    QRectF row = *host.frame(byText("row3"));
    host.dragAt(row.center(), row.center() + QPointF(0, -200), 8);
    EXPECT_EQ(swipes, 0);
    EXPECT_NEAR(proxy->offset(), 200, 0.5);
    host.dragAt(row.center(), row.center() + QPointF(-80, 0), 8);
    EXPECT_GT(swipes, 0);
    EXPECT_NEAR(proxy->offset(), 200, 0.5);
}

TEST(Input, OffsetMovesTouchesWithTheDrawing) {
    TestHost host(QSizeF(300, 300), EdgeInsets{});
    int taps = 0;
    host.show([&] {
        return Fill(Color::gray()).frame(50, 50).offset(100, 0).onTapGesture([&] { ++taps; });
    });
    host.tapAt(QPointF(150, 150));  // where it would be without the offset
    EXPECT_EQ(taps, 0);
    // 250 is the 150 of the undisplaced frame plus the 100-point offset.
    host.tapAt(QPointF(250, 150));
    EXPECT_EQ(taps, 1);
}

}  // namespace
