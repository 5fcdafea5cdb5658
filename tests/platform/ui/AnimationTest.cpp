// Animations through the test host on the manual clock: the model changes at once, the drawing
// follows frame by frame, and a window with nothing moving schedules no frames.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"
#include "support/ManualTime.hpp"

using namespace ui;

namespace {

// A fixture that pairs the manual clock with a 300 by 300 test host with no insets, so time moves
// only when a test calls wait.
class AnimationTest : public testsupport::ManualTime {
  protected:
    // Runs the frames that came due by `seconds` from now.
    void wait(double seconds) {
        // The clock is advanced first so that the frames now due are ready; pump then runs them
        // and redraws.
        advance(seconds);
        host.pump();
    }
    // The optional frame is dereferenced, so the box must be in the drawn tree whenever this is
    // called.
    double boxLeft() { return host.frame(byId("box"))->left(); }
    // A negative wait from MainQueue counts as nothing scheduled; any wait of zero or more counts
    // as a pending frame.
    static bool timerRunning() { return foundation::MainQueue::secondsUntilNextDue() >= 0; }

    TestHost host{QSizeF(300, 300), EdgeInsets{}};
};

// The box starts at x = 0 in a 300-point window, 50 wide, offset by `x`.
Element slidingBox(const State<double>& x) {
    // The outer frame fills the window from the top-left, so the box's left edge equals the offset
    // x.
    return Text("box").frame(50, 50).accessibilityIdentifier("box").offset(*x, 0).frame(
        300, 300, Alignment::topLeading);
}

struct CurveCase {
    const char* name;
    Animation animation;
    double halfway;  // the fraction of the way done at half the duration
};

TEST_F(AnimationTest, EachCurveIsWhereItSaysHalfwayThrough) {
    // easeIn and easeOut mirror each other, so their halfway fractions add up to 1.
    const CurveCase cases[] = {
        {"linear", Animation::linear(0.5), 0.5},
        {"easeIn", Animation::easeIn(0.5), 0.3154},
        {"easeOut", Animation::easeOut(0.5), 0.6846},
        {"easeInOut", Animation::easeInOut(0.5), 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own state and shows a fresh body, so the box starts at rest at 0.
        State<double> x{0};
        host.show([&] { return slidingBox(x); });
        double start = boxLeft();
        withAnimation(c.animation, [&] { x = 100; });
        EXPECT_EQ(*x, 100) << "the model changes at once";
        host.pump();
        EXPECT_NEAR(boxLeft(), start, 0.01) << "the first frame still shows the old place";
        wait(0.25);
        // For easeIn the box should be near 0 + 100 × 0.3154 ≈ 31.5, within 0.2.
        EXPECT_NEAR(boxLeft(), start + 100 * c.halfway, 0.2);
        wait(0.25);
        EXPECT_NEAR(boxLeft(), start + 100, 0.01);
        EXPECT_FALSE(timerRunning()) << "no frames once the box rests";
    }
}

TEST_F(AnimationTest, AnIdleWindowSchedulesNothing) {
    State<double> x{0};
    host.show([&] { return slidingBox(x); });
    host.pump();
    EXPECT_FALSE(timerRunning());
    x = 40;  // without an animation the drawing jumps
    host.pump();
    EXPECT_NEAR(boxLeft(), 40, 0.01);
    EXPECT_FALSE(timerRunning());
    withAnimation([&] { x = 80; });
    host.pump();
    EXPECT_TRUE(timerRunning()) << "frames run while the box moves";
    // The default animation has finished within 0.35 s.
    wait(0.35);
    EXPECT_NEAR(boxLeft(), 80, 0.01);
    EXPECT_FALSE(timerRunning());
}

TEST_F(AnimationTest, AChangeWithoutAnimationStopsAMotionWhereItsTargetIs) {
    State<double> x{0};
    host.show([&] { return slidingBox(x); });
    withAnimation(Animation::linear(1), [&] { x = 100; });
    host.pump();
    wait(0.5);
    // At the midpoint of a one-second linear motion to 100, the box is at 50.
    EXPECT_NEAR(boxLeft(), 50, 0.2);
    x = 10;
    host.pump();
    // The plain change ends the motion, so the box jumps from 50 straight to 10 and no frames
    // remain scheduled.
    EXPECT_NEAR(boxLeft(), 10, 0.01);
    EXPECT_FALSE(timerRunning());
}

TEST_F(AnimationTest, ARetargetedMotionStartsFromWhereItIsDrawn) {
    State<double> x{0};
    host.show([&] { return slidingBox(x); });
    withAnimation(Animation::linear(1), [&] { x = 100; });
    host.pump();
    wait(0.5);
    withAnimation(Animation::linear(1), [&] { x = 0; });
    host.pump();
    // The new motion begins at 50, where the box is drawn, and not at the model's 100.
    EXPECT_NEAR(boxLeft(), 50, 0.2);
    wait(0.5);
    // After half of a linear second from 50 towards 0, the box is at 25.
    EXPECT_NEAR(boxLeft(), 25, 0.2);
}

TEST_F(AnimationTest, ASpringOvershootsThenSettlesAndStops) {
    State<double> x{0};
    host.show([&] { return slidingBox(x); });
    withAnimation(Animation::spring(0.5, 0.4), [&] { x = 100; });
    host.pump();
    double furthest = 0;
    // Samples one second at 60 frames a second and keeps the furthest left edge seen.
    for (int frame = 0; frame < 60; ++frame) {
        wait(1.0 / 60);
        furthest = std::max(furthest, boxLeft());
    }
    EXPECT_GT(furthest, 110) << "a loosely damped spring swings past its target";
    // Five more seconds let the spring come to rest exactly on 100 and stop scheduling frames.
    wait(5);
    EXPECT_NEAR(boxLeft(), 100, 0.01);
    EXPECT_FALSE(timerRunning());
}

TEST_F(AnimationTest, AnInteractiveSpringFollowsQuicklyAndKeepsItsSpeedWhenRetargeted) {
    State<double> x{0};
    host.show([&] { return slidingBox(x); });
    withAnimation(Animation::interactiveSpring(), [&] { x = 100; });
    host.pump();
    wait(0.03);
    double moving = boxLeft();
    // After 30 ms the box is partway, neither at rest nor arrived.
    EXPECT_GT(moving, 5);
    EXPECT_LT(moving, 95);
    // Retargeted to where it is drawn: a motion started from rest would stay put; this one
    // carries on forward before it comes back.
    withAnimation(Animation::interactiveSpring(), [&] { x = std::round(moving); });
    host.pump();
    wait(1.0 / 60);
    // One frame later the box is more than 2 past its new target, which shows that it kept its
    // speed.
    EXPECT_GT(boxLeft(), std::round(moving) + 2);
    wait(1);
    EXPECT_NEAR(boxLeft(), std::round(moving), 0.01);
}

TEST_F(AnimationTest, TheModifierAnimatesOnlyChangesOfItsValue) {
    State<double> x{0};
    State<bool> open{false};
    host.show([&] {
        return Text("box")
            .frame(50, 50)
            .accessibilityIdentifier("box")
            .offset(*open ? 100 : *x, 0)
            .animation(Animation::linear(1), *open)
            .frame(300, 300, Alignment::topLeading);
    });
    x = 30;  // not the watched value: jumps
    host.pump();
    EXPECT_NEAR(boxLeft(), 30, 0.01);
    // Only a change of open is animated: the offset goes from 30 to 100 over a linear second.
    open = true;
    host.pump();
    wait(0.5);
    // Halfway, the box is at 30 + (100 − 30) × 0.5 = 65.
    EXPECT_NEAR(boxLeft(), 65, 0.2);
    wait(0.5);
    EXPECT_NEAR(boxLeft(), 100, 0.01);
}

TEST_F(AnimationTest, ANullModifierKeepsChangesFromAnimatingInsideWithAnimation) {
    State<double> x{0};
    host.show([&] {
        return Text("box")
            .frame(50, 50)
            .accessibilityIdentifier("box")
            .offset(*x, 0)
            .animation(std::nullopt, *x)
            .frame(300, 300, Alignment::topLeading);
    });
    // The nullopt modifier overrides the surrounding animation, so the box jumps to 90.
    withAnimation([&] { x = 90; });
    host.pump();
    EXPECT_NEAR(boxLeft(), 90, 0.01);
}

TEST_F(AnimationTest, OpacityColourAndFrameMoveTogether) {
    State<bool> on{false};
    host.show([&] {
        return ZStack({Fill(Color::white()),
                       VStack({.alignment = Alignment::leading, .spacing = 0},
                              {Rectangle()
                                   .fill(*on ? Color::rgb(0, 0, 255) : Color::rgb(255, 0, 0))
                                   .frame(*on ? 200.0 : 100.0, 50)
                                   .accessibilityIdentifier("bar"),
                               Fill(Color::black()).frame(100, 50).opacity(*on ? 0.0 : 1.0)})
                           .frame(300, 300, Alignment::topLeading)});
    });
    // Over one linear second the bar widens from 100 to 200, turns from red to blue, and the black
    // box below it fades out.
    withAnimation(Animation::linear(1), [&] { on = true; });
    host.pump();
    wait(0.5);
    EXPECT_NEAR(host.frame(byId("bar"))->width(), 150, 0.5);
    QImage image = host.snapshot();
    // Pixel (20, 25) lies inside the bar, and (20, 75) lies in the fading black box beneath it
    // over the white fill.
    QColor bar = image.pixelColor(20, 25);
    EXPECT_NEAR(bar.red(), 128, 3);
    EXPECT_NEAR(bar.blue(), 128, 3);
    EXPECT_NEAR(image.pixelColor(20, 75).lightness(), 128, 4) << "half faded";
    wait(0.5);
    image = host.snapshot();
    // At the end the bar is pure blue and the black box is fully transparent, so white shows
    // through.
    EXPECT_EQ(image.pixelColor(20, 25), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(20, 75), QColor(255, 255, 255));
}

// A 200-row lazy list, each row 50 tall, which keeps the scroll proxy it is handed so that tests
// can scroll it.
class Rows : public View {
  public:
    Element body() override {
        return ScrollReader([this](const ScrollProxy& p) {
            // The proxy is stored again each time the body is built, so the test always holds the
            // latest one.
            proxy = p;
            return ScrollView(LazyVStack(
                                  {.spacing = 0}, 200,
                                  [](std::size_t i) { return "row-" + std::to_string(i); },
                                  [](std::size_t i) {
                                      return Text("row-" + std::to_string(i))
                                          .frame(100, 50)
                                          .accessibilityIdentifier("row-" + std::to_string(i));
                                  }))
                .accessibilityIdentifier("list");
        });
    }
    ScrollProxy proxy;
};

TEST_F(AnimationTest, AnAnimatedScrollMovesTheDrawingWhileTheOffsetIsAlreadyThere) {
    auto& rows = host.show<Rows>();
    host.pump();
    // Row 4 begins at 4 × 50 = 200, so scrolling it to the top needs an offset of 200.
    rows.proxy.scrollTo("row-4", UnitPoint::top, true);
    host.pump();
    EXPECT_NEAR(rows.proxy.offset(), 200, 0.01);
    EXPECT_NEAR(host.frame(byId("row-4"))->top(), 200, 0.5) << "not moved yet";
    wait(0.35 / 2);
    EXPECT_NEAR(host.frame(byId("row-4"))->top(), 100, 0.5) << "ease-in-out: half way";
    wait(0.35 / 2);
    EXPECT_NEAR(host.frame(byId("row-4"))->top(), 0, 0.01);
    EXPECT_FALSE(timerRunning());
}

TEST_F(AnimationTest, AnInsertedPanelMovesInFromItsEdge) {
    State<bool> shown{false};
    host.show([&] {
        return VStack(
            {.spacing = 0},
            {Spacer(), when(*shown, [] {
                 // Moving in from the bottom edge, the panel starts at the window's bottom (300)
                 // and ends at 300 − 100 = 200 below the spacer.
                 return Text("panel").frame(300, 100).accessibilityIdentifier("panel").transition(
                     Transition::move(Edge::bottom));
             })});
    });
    withAnimation(Animation::linear(1), [&] { shown = true; });
    host.pump();
    ASSERT_TRUE(host.exists(byText("panel"))) << "in the tree at once";
    EXPECT_NEAR(host.frame(byId("panel"))->top(), 300, 0.5);
    wait(0.5);
    // Halfway through a linear second from 300 to 200, the panel's top is at 250.
    EXPECT_NEAR(host.frame(byId("panel"))->top(), 250, 0.5);
    wait(0.5);
    EXPECT_NEAR(host.frame(byId("panel"))->top(), 200, 0.01);
}

TEST_F(AnimationTest, ARemovedRowFadesOutWhereItWasThenGoes) {
    State<bool> shown{true};
    host.show([&] {
        return ZStack({Fill(Color::white()),
                       VStack({.spacing = 0}, {when(*shown,
                                                    [] {
                                                        // The removed fill fades through opacity while it
                                                        // stays where it was.
                                                        return Fill(Color::black())
                                                            .frame(300, 100)
                                                            .transition(Transition::opacity());
                                                    }),
                                               Spacer()})});
    });
    EXPECT_EQ(host.snapshot().pixelColor(150, 50), QColor(0, 0, 0));
    withAnimation(Animation::linear(1), [&] { shown = false; });
    host.pump();
    wait(0.5);
    // Black at half opacity over white gives a grey of lightness about 128.
    EXPECT_NEAR(host.snapshot().pixelColor(150, 50).lightness(), 128, 4) << "half faded";
    EXPECT_TRUE(timerRunning());
    wait(0.5);
    // This extra pump lets the finished transition take the row out of the tree.
    host.pump();
    EXPECT_EQ(host.snapshot().pixelColor(150, 50), QColor(255, 255, 255));
    EXPECT_FALSE(timerRunning());
}

TEST_F(AnimationTest, WithoutAnAnimationATransitionedViewComesAndGoesAtOnce) {
    State<bool> shown{false};
    host.show([&] {
        return VStack(
            {.spacing = 0},
            {Spacer(), when(*shown, [] {
                 return Text("panel").frame(300, 100).accessibilityIdentifier("panel").transition(
                     Transition::slide());
             })});
    });
    shown = true;
    host.pump();
    // With no animation the slide applies no offset, and the panel sits at x = 0 at once.
    EXPECT_NEAR(host.frame(byId("panel"))->left(), 0, 0.01);
    shown = false;
    host.pump();
    EXPECT_FALSE(timerRunning());
}

}  // namespace
