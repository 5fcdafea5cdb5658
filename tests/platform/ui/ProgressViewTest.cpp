// Progress views: the bar's fill, the spinner's steps on the main queue's clock.

#include <gtest/gtest.h>

#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"
#include "support/ManualTime.hpp"

using namespace ui;

namespace {

// progressFraction returns value / total clamped to 0..1, and returns 0 when the total is zero,
// negative, NaN or infinite, or when the value is NaN.
TEST(ProgressBar, FractionIsClampedAndBadInputShowsEmpty) {
    struct Case {
        double value, total, fraction;
    };
    const double nan = std::nan("");
    // For example 3 of 12 gives 0.25, -1 of 1 clamps to 0, 5 of 1 clamps to 1, and an infinite
    // value over 1 clamps to 1.
    for (const Case& c : {Case{0.4, 1, 0.4}, Case{3, 12, 0.25}, Case{-1, 1, 0}, Case{5, 1, 1},
                          Case{1, 0, 0}, Case{1, -2, 0}, Case{nan, 1, 0}, Case{1, nan, 0},
                          Case{1, infinity, 0}, Case{infinity, 1, 1}})
        EXPECT_DOUBLE_EQ(progressFraction(c.value, c.total), c.fraction)
            << c.value << " of " << c.total;
}

TEST(ProgressBar, FillsItsShareOfTheProposedWidthFromTheLeadingEdge) {
    for (auto direction : {LayoutDirection::leftToRight, LayoutDirection::rightToLeft}) {
        // A 200 by 40 host with zero insets, so the bar is offered the full 200-point width.
        TestHost host(QSizeF(200, 40), EdgeInsets{});
        host.show([&] {
            return ProgressView(0.25).accessibilityIdentifier("bar").layoutDirection(direction);
        });
        QRectF bar = *host.frame(byId("bar"));
        EXPECT_NEAR(bar.width(), 200, 0.01);
        EXPECT_NEAR(bar.height(), 4, 0.01);
        QImage image = host.snapshot();
        // Pixels are sampled along the bar's middle row.
        int y = int(bar.center().y());
        bool rtl = direction == LayoutDirection::rightToLeft;
        // A quarter of 200 fills 0 to 50 from the leading edge; x 25 falls inside it from the
        // left, and x 175 inside 150 to 200 when the leading edge is on the right.
        QColor filled = image.pixelColor(rtl ? 175 : 25, y);
        QColor empty = image.pixelColor(rtl ? 25 : 175, y);
        // A filled pixel is strongly blue with little red; the empty track is light, so its red is
        // high.
        EXPECT_GT(filled.blue(), 200);
        EXPECT_LT(filled.red(), 60);
        EXPECT_GT(empty.red(), 180) << "the track is a light grey";
    }
}

// The fixture drives time by hand; its advance moves the clock and, as the checks below show,
// returns how many queued steps ran.
class Spinner : public testsupport::ManualTime {};

TEST_F(Spinner, StepsWithTheClockOnlyWhileItIsDrawn) {
    TestHost host(QSizeF(100, 100), EdgeInsets{});
    State<bool> spinning{true};
    host.show([&] {
        // when builds the spinner only while spinning is true, so setting it false takes the
        // spinner out of the tree.
        return when(*spinning, [] { return ProgressView().accessibilityIdentifier("spinner"); });
    });
    QRectF frame = *host.frame(byId("spinner"));
    EXPECT_NEAR(frame.width(), 20, 0.01);
    host.pump();
    QImage first = host.snapshot();
    // One twelfth of a second runs exactly the one step that the last drawing queued.
    EXPECT_EQ(advance(1.0 / 12), 1) << "drawing queued one step";
    QImage second = host.snapshot();
    EXPECT_NE(first, second) << "the spokes moved on";
    // 1 + 7 = 8 steps, and the image matches the first one again, so eight steps bring the spinner
    // back to its start.
    advance(7.0 / 12);
    EXPECT_EQ(host.snapshot(), first) << "eight steps make a full turn";

    spinning = false;
    host.pump();
    host.snapshot();
    // The last drawing made while the spinner was shown still queued one step; it runs here.
    advance(1.0 / 12);  // the step queued by the last drawing with the spinner
    // With the spinner gone, a full second more runs nothing, because nothing draws it to queue
    // another step.
    EXPECT_EQ(advance(1.0), 0);
    // A negative time until the next due item means nothing is queued at all.
    EXPECT_LT(foundation::MainQueue::secondsUntilNextDue(), 0) << "nothing wakes an idle window";
}

}  // namespace
