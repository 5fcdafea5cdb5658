// Gesture arbitration through the test host: sideways drags on rows of a scrolling list, taps
// against drags, high-priority and simultaneous gestures, and gesture masks.

#include <gtest/gtest.h>

#include <map>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// A list of 60 rows 50 points high; each row's content moves with its sideways drag, as a swipe
// row does, and counts taps on its text.
class SwipeList : public View {
  public:
    // Each build stores the current ScrollProxy, so the tests can read the list's scroll offset
    // after a drag.
    Element body() override {
        return ScrollReader([this](const ScrollProxy& p) {
            proxy = p;
            // With spacing 0 the rows sit at 50-point steps, and each id ("row0" to "row59") is
            // both the lazy stack's key and the row's text.
            return ScrollView(LazyVStack(
                                  {.spacing = 0}, 60,
                                  [](std::size_t i) { return "row" + std::to_string(i); },
                                  [this](std::size_t i) { return row(i); }))
                .accessibilityIdentifier("list");
        });
    }
    // A row reads offsets[id] when it is built, so an offset set during a drag moves only that
    // row, and only on the next build.
    Element row(std::size_t i) {
        std::string id = "row" + std::to_string(i);
        // contentShape(Rectangle()) makes the whole 50-point-high, full-width frame take touches,
        // not just the text, and horizontalOnly leaves mostly vertical moves to the scroll view.
        return Text(id)
            .onTapGesture([this, id] { ++taps[id]; })
            .frame(FrameLimits{.maxWidth = infinity})
            .frame(std::nullopt, 50)
            .offset(offsets[id], 0)
            .contentShape(Rectangle())
            .gesture(DragGesture{.minimumDistance = 0,
                                 .horizontalOnly = true,
                                 .onChanged =
                                     [this, id](const DragValue& v) {
                                         // Every change is kept so tests can check where the drag
                                         // started in the row's own space, for example y near 25,
                                         // half the row's height.
                                         changes[id].push_back(v);
                                         offsets[id] = v.translation.width();
                                         // Without this rebuild the new offset would not be drawn,
                                         // and the row's frame would not follow the finger.
                                         invalidate();
                                     },
                                 .onEnded = [this, id](const DragValue& v) { ended[id] = v; }});
    }
    ScrollProxy proxy;
    // All four maps are keyed by row id and read with operator[], so a row never touched reads as
    // 0 or empty.
    std::map<std::string, double> offsets;
    std::map<std::string, int> taps;
    std::map<std::string, std::vector<DragValue>> changes;
    std::map<std::string, DragValue> ended;
};

class GestureTest : public ::testing::Test {
  protected:
    // Dereferences the frame without a check, so the text must be on screen when this is called.
    QPointF centreOf(const std::string& text) { return host.frame(byText(text))->center(); }
    TestHost host;
};

TEST_F(GestureTest, ASidewaysDragMovesTheRowAndLeavesTheListWhereItWas) {
    auto& list = host.show<SwipeList>();
    QRectF row = *host.frame(byText("row3"));
    // The move is mostly sideways (-120 across, 4 down), so the row's horizontal-only drag claims
    // the touch and the list does not scroll.
    host.dragAt(row.center(), row.center() + QPointF(-120, 4), 12);
    ASSERT_TRUE(list.ended.count("row3"));
    EXPECT_NEAR(list.ended["row3"].translation.width(), -120, 0.01);
    EXPECT_NEAR(list.ended["row3"].translation.height(), 4, 0.01);
    EXPECT_NEAR(list.changes["row3"].front().startLocation.y(), 25, 1) << "local to the row";
    EXPECT_NEAR(list.proxy.offset(), 0, 0.01);
    EXPECT_EQ(list.taps["row3"], 0) << "a drag is no tap";
    EXPECT_NEAR(host.frame(byText("row3"))->center().x(), row.center().x() - 120, 0.5)
        << "the drawing (and touches) follow the offset";
}

TEST_F(GestureTest, AnUpwardDragScrollsTheListAndNoRowMoves) {
    auto& list = host.show<SwipeList>();
    // The move is mostly upward (3 across, -150 down), so each row declines it and the list
    // scrolls by the full 150 points.
    host.dragAt(centreOf("row5"), centreOf("row5") + QPointF(3, -150), 10);
    EXPECT_NEAR(list.proxy.offset(), 150, 0.5);
    EXPECT_TRUE(list.changes.empty());
    EXPECT_TRUE(list.ended.empty());
}

TEST_F(GestureTest, ADirectionOnceDeclinedStaysDeclinedForTheTouch) {
    auto& list = host.show<SwipeList>();
    QPointF start = centreOf("row5");
    Host& h = host.host();
    h.pointerDown(start);
    h.pointerMove(start + QPointF(0, -8));    // upward: the row declines
    h.pointerMove(start + QPointF(-90, -9));  // now mostly sideways
    h.pointerUp(start + QPointF(-90, -9));
    // Pumping after the release lets any late delivery show up before the maps are checked.
    host.pump();
    EXPECT_TRUE(list.changes.empty());
    EXPECT_TRUE(list.ended.empty());
}

TEST_F(GestureTest, ATapOnARowReachesItsContentAndStartsNoDrag) {
    auto& list = host.show<SwipeList>();
    ASSERT_TRUE(host.tap(byText("row2")));
    EXPECT_EQ(list.taps["row2"], 1);
    EXPECT_TRUE(list.changes.empty());
}

TEST_F(GestureTest, AHighPriorityDragOutsideWinsOverTheRowsOwn) {
    SwipeList rows;
    int outer = 0;
    host.show([&] {
        // The outer drag is high priority, so it takes the sideways touch from the row's own drag
        // even though the row's needs no minimum distance.
        return Element(rows).highPriorityGesture(
            DragGesture{.minimumDistance = 5, .onChanged = [&](const DragValue&) { ++outer; }});
    });
    host.dragAt(centreOf("row1"), centreOf("row1") + QPointF(-80, 0));
    EXPECT_GT(outer, 0);
    EXPECT_TRUE(rows.changes.empty());
}

TEST_F(GestureTest, ASimultaneousGestureSeesTheTouchBesideTheWinner) {
    SwipeList rows;
    int alongsideDrags = 0, alongsideTaps = 0;
    host.show([&] {
        // Both gestures are simultaneous, so they see the touch as well as whichever gesture wins
        // it: the scroll on a drag and the row's own tap on a tap.
        return Element(rows)
            .simultaneousGesture(DragGesture{
                .minimumDistance = 5, .onChanged = [&](const DragValue&) { ++alongsideDrags; }})
            .simultaneousGesture(TapGesture{.onEnded = [&] { ++alongsideTaps; }});
    });
    host.dragAt(centreOf("row5"), centreOf("row5") + QPointF(0, -100));
    EXPECT_NEAR(rows.proxy.offset(), 100, 0.5) << "the list still scrolls";
    EXPECT_GT(alongsideDrags, 0);
    host.tap(byText("row9"));
    EXPECT_EQ(rows.taps["row9"], 1);
    EXPECT_EQ(alongsideTaps, 1);
}

struct MaskCase {
    GestureMask mask;
    bool highPriority;
    int inner, button, outer;  // taps each one sees after tapping the text and the button
};

// An outer tap gesture with a mask over a text with its own tap and over a button.
TEST_F(GestureTest, MasksTurnOffTheGestureItselfOrEverythingInside) {
    // For example, {GestureMask::gesture, false, 0, 0, 2}: only the outer tap is on, so it takes
    // both taps. With mask all, the outer tap loses both taps to the inner ones when it is not
    // high priority (1, 1, 0) and wins both when it is (0, 0, 2).
    const MaskCase cases[] = {
        {GestureMask::all, false, 1, 1, 0},      {GestureMask::gesture, false, 0, 0, 2},
        {GestureMask::subviews, false, 1, 1, 0}, {GestureMask::none, false, 0, 0, 0},
        {GestureMask::all, true, 0, 0, 2},       {GestureMask::gesture, true, 0, 0, 2},
        {GestureMask::subviews, true, 1, 1, 0},  {GestureMask::none, true, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mask " << unsigned(c.mask) << " high priority " << c.highPriority);
        int inner = 0, button = 0, outer = 0;
        // Each case shows new content with its own counters, so no count carries over from the
        // previous case.
        host.show([&] {
            Element content = VStack(
                {Text("inner").onTapGesture([&] { ++inner; }), Button("press", [&] { ++button; })});
            TapGesture tap{.onEnded = [&] { ++outer; }};
            return c.highPriority ? content.highPriorityGesture(tap, c.mask)
                                  : content.gesture(tap, c.mask);
        });
        host.tap(byText("inner"));
        host.tap(byText("press"));
        EXPECT_EQ(inner, c.inner);
        EXPECT_EQ(button, c.button);
        EXPECT_EQ(outer, c.outer);
    }
}

// While a row is open, a tap anywhere on a row closes it instead of reaching the content: the
// closing tap sits outside a gesture whose mask turns off everything inside.
TEST_F(GestureTest, ATapOutsideAMaskedOffContentClosesInsteadOfReachingIt) {
    // open is a plain bool rather than State, so the closing tap calls invalidate() itself to
    // rebuild the row.
    bool open = true;
    int content = 0, closes = 0;
    host.show([&] {
        Element row = Text("row").onTapGesture([&] { ++content; }).frame(300, 50);
        if (open)
            return row.highPriorityGesture(TapGesture{.count = 4}, GestureMask::none)
                .contentShape(Rectangle())
                .onTapGesture([&] {
                    ++closes;
                    open = false;
                    invalidate();
                });
        // Once closed, the mask lets the subviews' gestures through again, so the row's own tap is
        // reached.
        return row.highPriorityGesture(TapGesture{.count = 4}, GestureMask::subviews);
    });
    host.tap(byText("row"));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(content, 0);
    host.tap(byText("row"));
    EXPECT_EQ(content, 1) << "closed: the content's own tap again";
}

}  // namespace
