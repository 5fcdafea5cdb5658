// Drawing effects read back from snapshots: opacity, rotation, clipping, strike-through, shadow.

#include <gtest/gtest.h>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

QImage draw(std::function<Element()> body) {
    TestHost host(QSizeF(200, 200), EdgeInsets{});
    host.show([body] { return ZStack({Fill(Color::white()), body()}); });
    return host.snapshot();
}

TEST(Drawing, OpacityBlendsWithWhatIsBehind) {
    QImage image = draw([] { return Fill(Color::black()).frame(100, 100).opacity(0.5); });
    EXPECT_NEAR(image.pixelColor(100, 100).lightness(), 128, 3);
}

TEST(Drawing, RotationTurnsAroundTheCentre) {
    QImage image = draw([] { return Fill(Color::black()).frame(100, 10).rotation(90); });
    EXPECT_EQ(image.pixelColor(100, 60), QColor(0, 0, 0));        // above the centre: now covered
    EXPECT_EQ(image.pixelColor(60, 100), QColor(255, 255, 255));  // left of it: now empty
}

TEST(Drawing, ClipShapeCutsTheCorners) {
    QImage image = draw([] { return Fill(Color::black()).frame(100, 100).clipShape(Circle()); });
    EXPECT_EQ(image.pixelColor(100, 100), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(53, 53), QColor(255, 255, 255));  // the square's corner
}

TEST(Drawing, StrikethroughCrossesTheText) {
    QImage image = draw([] {
        return Text("a          b")
            .strikethrough(true, Color::rgb(255, 0, 0))
            .accessibilityIdentifier("t");
    });
    // In the gap between the letters only the line is drawn.
    bool red = false;
    for (int y = 85; y < 115; ++y)
        red = red || image.pixelColor(100, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
}

TEST(Drawing, ShadowFallsOutsideTheShapeByItsOffset) {
    QImage image =
        draw([] { return Fill(Color::white()).frame(60, 60).shadow(Color::black(), 0, 10, 10); });
    EXPECT_EQ(image.pixelColor(100, 100), QColor(255, 255, 255));
    EXPECT_LT(image.pixelColor(135, 135).lightness(), 100);  // right of and below the square
}

}  // namespace
