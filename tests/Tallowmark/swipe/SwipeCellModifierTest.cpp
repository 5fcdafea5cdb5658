// A swipe row as its user drags it: following the finger, opening and closing, the long drag of
// a destructive side with its haptics, buttons, taps that close, the automatic close, rows
// closing one another, and scrolling closing them.

#include "Tallowmark/swipe/SwipeCellModifier.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "Tallowmark/swipe/OpenSwipeRows.hpp"
#include "Tallowmark/swipe/SwipeCellReset.hpp"
#include "Tallowmark/swipe/SwipeCellTestSupport.hpp"
#include "platform/feedback/Feedback.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "support/ManualTime.hpp"

namespace {

using namespace swipetest;
using feedback::Notification;
using feedback::Request;

// Each show() puts the rows on a new TestHost. The fixture counts button runs and content taps, so
// a case can check what a gesture actually reached.
class SwipeCellTest : public testsupport::ManualTime {
  protected:
    // Owns the host and, through it, the rows; each show() replaces it.
    std::unique_ptr<ui::TestHost> host;
    // Points into the view the host owns, so it is only valid until the next show() or TearDown.
    Rows* rows = nullptr;
    // Indices of rows whose content got a tap, in tap order; tests check it stays empty when a tap
    // only closes a row.
    std::vector<int> tappedContent;
    // Run count per button index of fourButtons, bumped by button i's action.
    int runs[4] = {0, 0, 0, 0};

    // The host and its rows are destroyed before ManualTime's own teardown runs.
    void TearDown() override {
        host.reset();
        ManualTime::TearDown();
    }
    // A new host per call means a loop over cases starts every case from closed rows; the pump
    // lays the rows out so frames and row points can be read at once.
    Rows& show(std::vector<RowSetup> setups) {
        host = std::make_unique<ui::TestHost>();
        rows = &host->show<Rows>(std::move(setups), [this](int i) { tappedContent.push_back(i); });
        host->pump();
        return *rows;
    }
    // The conversation's slot: four counting buttons, 60 points each.
    SwipeCellSlot fourButtons(bool editFeedback = false) {
        // Only B1 gets feedback, and only when editFeedback is set; the haptic test taps B0 and
        // then B1 to see the difference.
        std::vector<SwipeCellButton> buttons;
        for (int i = 0; i < 4; ++i)
            buttons.push_back(labelled(
                "B" + std::to_string(i), [this, i] { ++runs[i]; }, editFeedback && i == 1));
        auto slot = slotOf(std::move(buttons));
        // This half-second ease-out is what the opening test samples at 0.25 seconds.
        slot.appearAnimation = ui::Animation::easeOut(0.5);
        return slot;
    }
    // Four buttons with feedback on B1, plus conversationStyle's 240 / 20 / 20 widths and
    // three-second reset.
    RowSetup conversationRow() {
        return RowSetup{.rightSlot = fourButtons(true), .style = conversationStyle()};
    }
    double buttonCentre(const std::string& label) {
        auto frame = host->frame(ui::byId("button." + label));
        // NaN when the button has no frame, so any comparison with it fails instead of reading an
        // empty frame.
        return frame ? frame->center().x() : NAN;
    }
};

// Each case starts from a fresh row. Past the 240-point destructive width the row follows the
// finger at half speed, so a -300 drag shows -240 - 60 / 2 = -270. On release, any drag of at
// least the 20-point appear width opens the slot to -240, the width of its four 60-point buttons:
// -19 stays shut and -20 opens. With only a right slot, a rightward drag leaves the offset at 0.
TEST_F(SwipeCellTest, ConversationRowFollowsTheFingerAndDecidesOnRelease) {
    struct Case {
        double drag;
        double shownWhileHeld;
        CellStatus afterRelease;
        double restingOffset;
    };
    const Case cases[] = {
        {-300, -270, CellStatus::showRightSlot, -240},  // past 240 at half speed
        {-100, -100, CellStatus::showRightSlot, -240},
        {-10, -10, CellStatus::showCell, 0},  // short of the appear width
        {-19, -19, CellStatus::showCell, 0},
        {-20, -20, CellStatus::showRightSlot, -240},
        {80, 0, CellStatus::showCell, 0},  // the row never moves right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        show({conversationRow()});
        QPointF from = holdDrag(*host, 0, c.drag);
        EXPECT_DOUBLE_EQ(rows->cell(0)->offset(), c.shownWhileHeld);
        release(*host, from, c.drag);
        EXPECT_EQ(rows->cell(0)->status(), c.afterRelease);
        EXPECT_DOUBLE_EQ(rows->cell(0)->offset(), c.restingOffset);
    }
}

// The held drag's animations are finished before release, so start is where the buttons stood
// before opening. Released at -40, the slot eases out over 0.5 seconds: 0.25 is half that time and
// 0.55 is past the end.
TEST_F(SwipeCellTest, OpeningEasesOutToTheSlotWidthAndShowsTheButtonsInOrder) {
    show({conversationRow()});
    QPointF from = holdDrag(*host, 0, -40);
    host->finishAnimations();
    host->pump();
    const double start = buttonCentre("B3");
    release(*host, from, -40);
    advance(0.25);
    host->pump();
    const double halfway = buttonCentre("B3");
    advance(0.3);
    host->pump();
    const double end = buttonCentre("B3");
    // B3's centre ends half a button, 30 points, in from x = 390.
    EXPECT_NEAR(end, 390 - 30, 0.5);
    // Ease-out: well past the linear halfway point at half the duration.
    EXPECT_GT((start - halfway) / (start - end), 0.58);
    EXPECT_LT((start - halfway) / (start - end), 0.9);
    // The slot starts at 390 - 240 = 150, so button i is centred at 150 + 30 + 60 i: 180, 240, 300
    // and 360.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(buttonCentre("B" + std::to_string(i)), 150 + 30 + 60 * i, 0.5) << i;
}

// Each case first opens the row to -240. Dragging it back right by 15, less than the 20-point
// dismiss width, leaves it open; 25 closes it; a further pull left only stretches it.
TEST_F(SwipeCellTest, OpenRowDraggedBackSettlesOrCloses) {
    struct Case {
        double drag;
        CellStatus after;
    };
    for (const Case& c : {Case{15, CellStatus::showRightSlot}, Case{25, CellStatus::showCell},
                          Case{-30, CellStatus::showRightSlot}}) {
        SCOPED_TRACE(c.drag);
        show({conversationRow()});
        swipe(*host, 0, -100);
        QPointF from = holdDrag(*host, 0, c.drag);
        // Only the leftward case checks the held offset: -240 - 30 / 10 = -243.
        if (c.drag == -30) {
            EXPECT_DOUBLE_EQ(rows->cell(0)->offset(), -243);  // a tenth of the pull
        }
        release(*host, from, c.drag);
        EXPECT_EQ(rows->cell(0)->status(), c.after);
    }
}

// A one-button destructive slot held past its 240-point width marks the row feedOnce. On release
// the row closes at once, but the button's action waits half a second and then runs just once,
// though the clock goes on two more seconds. The recorder starts after show(), so its single
// success notification is the style's vibrationForDestructive from this drag.
TEST_F(SwipeCellTest, DestructiveLongDragRunsTheLastButtonOnceWithItsHaptic) {
    int deleted = 0;
    RowSetup setup{.rightSlot = slotOf({labelled("Delete", [&] { ++deleted; })},
                                       SwipeCellSlotStyle::destructive),
                   .style = conversationStyle()};
    show({setup});
    feedback::Recorder recorder;
    QPointF from = holdDrag(*host, 0, -300);
    EXPECT_EQ(rows->cell(0)->feedStatus(), FeedStatus::feedOnce);
    release(*host, from, -300);
    EXPECT_EQ(rows->cell(0)->status(), CellStatus::showCell);
    EXPECT_EQ(deleted, 0);  // half a second later
    advance(0.5);
    EXPECT_EQ(deleted, 1);
    advance(2);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(recorder.requests(), std::vector{Request::ofNotification(Notification::success)});
}

// Both sides are enabled, with a destructive left slot and the default style, whose destructive
// width is 220. A rightward drag uses the left slot: 230 crosses 220 (feedOnce), 200 comes back
// under it (feedAgain) and 260 crosses again (feedOnce). That gives three requests, one per
// crossing. Releasing past the limit runs the last button, Z, once after half a second.
TEST_F(SwipeCellTest, CrossingTheDestructiveLimitBothWaysIsFeltEachTime) {
    int runs = 0;
    RowSetup setup{.leftSlot = slotOf({labelled("A"), labelled("Z", [&] { ++runs; })},
                                      SwipeCellSlotStyle::destructive),
                   .position = SwipeCellSlotPosition::both};
    show({setup});
    feedback::Recorder recorder;
    QPointF from = rowPoint(*host, 0);
    host->host().pointerDown(from);
    // update() after each move makes the cell see every position, not only the last one.
    auto moveTo = [&](double t) {
        host->host().pointerMove(from + QPointF(t, 0));
        host->host().update();
    };
    moveTo(10);
    moveTo(230);
    EXPECT_EQ(rows->cell(0)->feedStatus(), FeedStatus::feedOnce);
    moveTo(200);
    EXPECT_EQ(rows->cell(0)->feedStatus(), FeedStatus::feedAgain);
    moveTo(260);
    EXPECT_EQ(rows->cell(0)->feedStatus(), FeedStatus::feedOnce);
    host->host().pointerUp(from + QPointF(260, 0));
    host->pump();
    advance(0.5);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(recorder.requests().size(), 3u);
}

// With no button to run, a drag far past the destructive width only lets the row settle back at
// offset 0.
TEST_F(SwipeCellTest, DestructiveSideWithoutButtonsOnlyCloses) {
    RowSetup setup{.rightSlot = slotOf({}, SwipeCellSlotStyle::destructive),
                   .style = conversationStyle()};
    show({setup});
    swipe(*host, 0, -350);
    advance(1);
    EXPECT_EQ(rows->cell(0)->status(), CellStatus::showCell);
    EXPECT_DOUBLE_EQ(rows->cell(0)->offset(), 0);
}

// For each tap target, row 0 is opened first. x = 100 lies left of where the open slot begins at
// 150, so the tap lands on row content in either row.
TEST_F(SwipeCellTest, ATapOnAnySwipeRowClosesTheOpenOneInsteadOfReachingContent) {
    for (int tapped : {0, 1}) {
        SCOPED_TRACE(tapped);
        show({conversationRow(), conversationRow()});
        swipe(*host, 0, -100);
        ASSERT_EQ(rows->cell(0)->status(), CellStatus::showRightSlot);
        // Row 0's content has moved out to the left: it is tapped where it still shows.
        host->tapAt(QPointF(100, rowPoint(*host, tapped).y()));
        EXPECT_EQ(rows->cell(0)->status(), CellStatus::showCell);
        EXPECT_TRUE(tappedContent.empty());
        // With every row closed, taps reach the content again.
        ASSERT_TRUE(host->tap(ui::byId("content.1")));
        EXPECT_EQ(tappedContent, std::vector{1});
        tappedContent.clear();
    }
}

// The conversation style resets after 3 seconds: at 2.9 the row is still open, and at 3.1 it has
// closed with no reset left pending.
TEST_F(SwipeCellTest, OpenRowClosesItselfAfterItsResetTime) {
    show({conversationRow()});
    swipe(*host, 0, -100);
    advance(2.9);
    host->pump();
    EXPECT_EQ(rows->cell(0)->status(), CellStatus::showRightSlot);
    advance(0.2);
    host->pump();
    EXPECT_EQ(rows->cell(0)->status(), CellStatus::showCell);
    EXPECT_FALSE(rows->cell(0)->autoResetPending());
}

// A row that closes by itself or by one of its buttons lets the other rows go too: the next
// tap on another row reaches its content at once.
TEST_F(SwipeCellTest, TheFirstTapAfterARowClosedItselfReachesTheContent) {
    // After either way of closing row 0, row 1 must hold no other row's id, and its very next
    // content tap must reach the content.
    struct Case {
        const char* how;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"by its timer",
         [this] {
             advance(3.1);
             host->pump();
         }},
        {"by a button", [this] { ASSERT_TRUE(host->tap(ui::byId("button.B1"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Cleared per case so taps from an earlier case don't carry over.
        tappedContent.clear();
        show({conversationRow(), conversationRow()});
        swipe(*host, 0, -100);
        c.close();
        ASSERT_EQ(rows->cell(0)->status(), CellStatus::showCell);
        EXPECT_EQ(rows->cell(1)->currentCellID(), std::nullopt);
        ASSERT_TRUE(host->tap(ui::byId("content.1")));
        EXPECT_EQ(tappedContent, std::vector{1});
    }
}

// However a row closes (a tap on it or on another row, its timer), it slides back in one
// ease-in-out: slow at both ends and halfway at half the time, also when its slot carries a
// springy dismiss animation, as the conversation's does.
TEST_F(SwipeCellTest, AnOpenRowClosesWithAnEaseInOut) {
    struct Case {
        const char* how;
        // The row to open; the third case opens row 1 and closes it by tapping row 0.
        int open;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"by a tap on it", 0, [this] { host->tapAt(QPointF(100, rowPoint(*host, 0).y())); }},
        {"by its timer", 0,
         [this] {
             // Exactly the 3-second reset time is enough for the timer to close the row.
             advance(3.0);
             host->pump();
         }},
        {"by a tap on the row above", 1,
         [this] { host->tapAt(QPointF(100, rowPoint(*host, 0).y())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        RowSetup setup = conversationRow();
        // Both rows carry this springy dismiss, yet the checks below still expect the ease-in-out.
        setup.rightSlot->dismissAnimation = ui::Animation::interactiveSpring(0.15, 0.86);
        show({setup, setup});
        swipe(*host, c.open, -100);
        const ui::Query content = ui::byId("content." + std::to_string(c.open));
        auto contentLeft = [&] { return host->frame(content)->left(); };
        const double open = contentLeft();
        c.close();
        ASSERT_EQ(rows->cell(c.open)->status(), CellStatus::showCell);
        const double start = contentLeft();
        // Samples at a quarter, half and all of a 0.35-second close: 0.0875, 0.175 and 0.35
        // seconds after it starts.
        advance(0.35 / 4);
        host->pump();
        const double quarter = contentLeft();
        advance(0.35 / 4);
        host->pump();
        const double half = contentLeft();
        advance(0.35 / 2);
        host->pump();
        const double end = contentLeft();
        host->finishAnimations();
        host->pump();
        const double closed = contentLeft();
        // The content must travel more than 200 points, so the fractions below measure a real
        // slide.
        ASSERT_LT(open, closed - 200);
        EXPECT_NEAR(start, open, 0.5) << "the row starts from where it stood";
        EXPECT_NEAR(end, closed, 0.5) << "and is back after the ease's time";
        EXPECT_LT((quarter - open) / (closed - open), 0.25) << "slow at first";
        EXPECT_NEAR((half - open) / (closed - open), 0.5, 0.05) << "halfway at half the time";
    }
}

// With autoResetTime cleared there is no timer, and thirty seconds on the row is still open.
TEST_F(SwipeCellTest, WithoutResetTimeAnOpenRowStaysOpen) {
    RowSetup setup = conversationRow();
    setup.style.autoResetTime.reset();
    show({setup});
    swipe(*host, 0, -100);
    advance(30);
    EXPECT_EQ(rows->cell(0)->status(), CellStatus::showRightSlot);
}

// Row 0 is already open before the observer starts, so only row 1's drag is counted: one notice
// across its eight move steps. Row 0 closes and records row 1's id as its currentCellID.
TEST_F(SwipeCellTest, OpeningOneRowClosesTheOthers) {
    show({conversationRow(), conversationRow()});
    swipe(*host, 0, -100);
    foundation::Observers watch;
    int notices = 0;
    watch.observe(kSwipeCellResetNotice, [&](const foundation::Notification&) { ++notices; });
    swipe(*host, 1, -100);
    EXPECT_EQ(notices, 1);  // one per drag
    EXPECT_EQ(rows->cell(0)->status(), CellStatus::showCell);
    EXPECT_EQ(rows->cell(1)->status(), CellStatus::showRightSlot);
    EXPECT_EQ(rows->cell(0)->currentCellID(), std::optional(rows->cell(1)->cellID()));
}

// A notice carries the id of the row that sent it. One with row 0's own id leaves it open. One
// with any other id closes it and is kept as currentCellID, which dismissAllSwipeCells clears
// again.
TEST_F(SwipeCellTest, ResetNoticesCloseEveryRowButTheSender) {
    show({conversationRow()});
    auto& center = foundation::NotificationCenter::defaultCenter();
    swipe(*host, 0, -100);
    center.post(kSwipeCellResetNotice, rows->cell(0)->cellID());
    EXPECT_EQ(rows->cell(0)->status(), CellStatus::showRightSlot);
    const foundation::Uuid other = foundation::Uuid::make();
    center.post(kSwipeCellResetNotice, other);
    EXPECT_EQ(rows->cell(0)->status(), CellStatus::showCell);
    EXPECT_EQ(rows->cell(0)->currentCellID(), std::optional(other));
    dismissAllSwipeCells();
    EXPECT_EQ(rows->cell(0)->currentCellID(), std::nullopt);
}

// A still second leaves the row open. After a 120 wheel step, one more second of clock is enough
// for the watcher to notice the move and close the row.
TEST_F(SwipeCellTest, ScrollingClosesOpenRowsWithinOnePoll) {
    show({conversationRow(), conversationRow()});
    swipe(*host, 0, -100);  // the offset when the row opens is the reference
    advance(1.0);           // the list has not moved
    host->pump();
    ASSERT_EQ(rows->cell(0)->status(), CellStatus::showRightSlot);
    ASSERT_TRUE(host->wheel(ui::byId("list"), 120));
    advance(1.0);
    host->pump();
    EXPECT_EQ(rows->cell(0)->status(), CellStatus::showCell);
}

// One watched row in a list, which the test takes off the screen (as a lazy list does with a
// row scrolled far away).
class HidableRow : public ui::View {
  public:
    // Set to false to take the watcher and its row out of the tree.
    ui::State<bool> shown{true};
    ui::Element body() override {
        using namespace ui;
        Element row = when(*shown, [this] {
            return scrollNotificationForScrollViewInject(*this, "watch", {.content = [](View&) {
                return Text("Row").frame(std::nullopt, kRowHeight);
            }});
        });
        // The 2000-point spacer gives the scroll view content to scroll.
        return ScrollView(VStack({row, Spacer().frame(std::nullopt, 2000)}));
    }
    // Null once the row is hidden, which the hidden-row test checks.
    ScrollNotificationForScrollViewInject* watcher() const {
        return findChild<ScrollNotificationForScrollViewInject>("watch");
    }
};

// An idle window wakes for nothing: the watchers poll only while a row is open.
TEST_F(SwipeCellTest, AListWakesOnlyWhileARowIsOpen) {
    show({conversationRow(), conversationRow()});
    foundation::Observers watch;
    int notices = 0;
    watch.observe(kSwipeCellResetNotice, [&](const foundation::Notification&) { ++notices; });
    // advance() gives zero here because nothing ran on the clock in those thirty seconds.
    EXPECT_EQ(advance(30), 0) << "a still list with every row closed runs nothing";
    EXPECT_EQ(notices, 0);
    EXPECT_FALSE(rows->watcher(0)->isPolling());

    swipe(*host, 0, -100);
    ASSERT_EQ(rows->cell(0)->status(), CellStatus::showRightSlot);
    EXPECT_TRUE(rows->watcher(0)->isPolling());
    EXPECT_TRUE(rows->watcher(1)->isPolling()) << "every watcher sees its list move";
    advance(5);  // the open row closes by itself
    host->pump();
    ASSERT_EQ(rows->cell(0)->status(), CellStatus::showCell);
    // Once no row is open, both watchers stop polling, not just the one that was open.
    EXPECT_FALSE(rows->watcher(0)->isPolling());
    EXPECT_FALSE(rows->watcher(1)->isPolling());
    advance(1);  // the closing slide ends
    EXPECT_EQ(advance(30), 0) << "nothing is left polling once the rows are closed";
}

// No swipe is involved: the test registers an open row by address with openSwipeRows, and that
// alone starts the watcher polling.
TEST_F(SwipeCellTest, AHiddenRowStopsPolling) {
    host = std::make_unique<ui::TestHost>();
    auto& list = host->show<HidableRow>();
    host->pump();
    ASSERT_TRUE(list.watcher());
    EXPECT_FALSE(list.watcher()->isPolling());
    const int openRow = 0;
    openSwipeRows::opened(&openRow);
    EXPECT_TRUE(list.watcher()->isPolling());
    EXPECT_GT(advance(2), 0) << "the poll runs while the row is on screen and a row is open";
    // Hiding the row, pumping and running the main queue's pending work removes the watcher; after
    // that, five seconds of clock run nothing.
    list.shown.set(false);
    host->pump();
    foundation::MainQueue::runPending();
    EXPECT_FALSE(list.watcher());
    EXPECT_EQ(advance(5), 0) << "no poll is left behind";
    // Unregisters the open row this test added.
    openSwipeRows::closed(&openRow);
}

// Each case taps one button of a slot with the given style, with the reset timer off so only the
// button can close the row. normal, destructive and destructiveDelay run the action at once; delay
// runs it only after half a second. Every case ends closed except a destructiveDelay tap on the
// last button, B3, which leaves the slot shown; a destructiveDelay tap on B0 closes the row.
TEST_F(SwipeCellTest, ButtonTapsByStyle) {
    struct Case {
        SwipeCellSlotStyle style;
        int tapped;
        int runsAtOnce;
        int runsLater;
        CellStatus after;
    };
    const Case cases[] = {
        {SwipeCellSlotStyle::normal, 1, 1, 1, CellStatus::showCell},
        {SwipeCellSlotStyle::destructive, 3, 1, 1, CellStatus::showCell},
        {SwipeCellSlotStyle::delay, 2, 0, 1, CellStatus::showCell},
        {SwipeCellSlotStyle::destructiveDelay, 3, 1, 1, CellStatus::showRightSlot},
        {SwipeCellSlotStyle::destructiveDelay, 0, 1, 1, CellStatus::showCell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tapped);
        // runs is shared by all cases, so it is zeroed first.
        std::fill(std::begin(runs), std::end(runs), 0);
        RowSetup setup = conversationRow();
        setup.rightSlot->slotStyle = c.style;
        setup.style.autoResetTime.reset();
        show({setup});
        swipe(*host, 0, -100);
        ASSERT_TRUE(host->tap(ui::byId("button.B" + std::to_string(c.tapped))));
        EXPECT_EQ(runs[c.tapped], c.runsAtOnce);
        advance(0.5);
        EXPECT_EQ(runs[c.tapped], c.runsLater);
        EXPECT_EQ(rows->cell(0)->status(), c.after);
    }
}

// B0 has no feedback, so its tap asks for nothing. That tap also closes the row, so the row is
// swiped open again before B1, whose feedback plays the style's vibrationForButton, an error
// notification.
TEST_F(SwipeCellTest, ButtonWithFeedbackPlaysTheStylesButtonHaptic) {
    show({conversationRow()});
    swipe(*host, 0, -100);
    feedback::Recorder recorder;
    ASSERT_TRUE(host->tap(ui::byId("button.B0")));
    EXPECT_TRUE(recorder.requests().empty());
    swipe(*host, 0, -100);
    ASSERT_TRUE(host->tap(ui::byId("button.B1")));
    EXPECT_EQ(recorder.requests(), std::vector{Request::ofNotification(Notification::error)});
}

// Either disable or position none leaves the row without a swipe modifier: cell(0) finds none and
// no button is ever built.
TEST_F(SwipeCellTest, PlainRowIgnoresDrags) {
    for (auto setup :
         {RowSetup{.rightSlot = fourButtons(), .disable = true},
          RowSetup{.rightSlot = fourButtons(), .position = SwipeCellSlotPosition::none}}) {
        show({setup});
        swipe(*host, 0, -100);
        EXPECT_EQ(rows->cell(0), nullptr);
        EXPECT_FALSE(host->exists(ui::byId("button.B0")));
    }
}

// An image-style button with no other field set shows the text "nil" in its place.
TEST_F(SwipeCellTest, LabelWithoutWhatItsStyleNeedsReadsNil) {
    RowSetup setup = conversationRow();
    setup.rightSlot->buttons[0] = SwipeCellButton{.buttonStyle = SwipeButtonStyle::image};
    show({setup});
    EXPECT_TRUE(host->exists(ui::byText("nil")));
}

}  // namespace
