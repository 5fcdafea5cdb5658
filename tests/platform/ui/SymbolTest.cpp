// System symbol stand-ins: every one the screens use exists, draws, takes the foreground colour
// and is sized by the font.

#include <gtest/gtest.h>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// The names the first test loops over; each must resolve through Assets::symbol and draw only in
// the tint.
const char* const symbolsInUse[] = {"photo",  "pencil", "trash",  "checkmark.circle.fill",
                                    "circle", "square", "checkmark.square.fill", "magnifyingglass"};

// Scans every row and column and counts the pixels for which `test` holds; an empty image gives 0.
int countPixels(const QImage& image, const std::function<bool(QColor)>& test) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// Each symbol is drawn red over white at its natural size in a 60×60 host. `red` must exceed 30
// pixels, and `other` must be zero, so any dark colour the symbol brings of its own fails it.
TEST(Symbol, EveryOneInUseDrawsInTheForegroundColour) {
    for (const char* name : symbolsInUse) {
        ASSERT_TRUE(Assets::symbol(name)) << name;
        TestHost host(QSizeF(60, 60), EdgeInsets{});
        host.show([&] {
            return ZStack({Fill(Color::white()),
                           Image::system(name).foregroundColor(Color::rgb(255, 0, 0))});
        });
        QImage image = host.snapshot();
        // Pure red (255, 0, 0) passes, since 255 > 0 + 100; white (255, 255, 255) does not.
        int red = countPixels(image, [](QColor c) { return c.red() > c.green() + 100; });
        int other = countPixels(image, [](QColor c) {
            // White is left out by its lightness of 255, and the red edges blended with white are
            // left out because their red stays well above their green.
            return c.lightness() < 200 && c.red() < c.green() + 40;  // dark, yet not the tint
        });
        EXPECT_GT(red, 30) << name;
        EXPECT_EQ(other, 0) << name << " has colours of its own";
    }
}

// The symbol is stretched to 64×64 and centred in 100×100, which puts it at (100 − 64) / 2 = 18
// from each edge.
TEST(Symbol, FilledCheckmarksLeaveTheCheckOpen) {
    for (const char* name : {"checkmark.circle.fill", "checkmark.square.fill"}) {
        TestHost host(QSizeF(100, 100), EdgeInsets{});
        host.show([&] {
            return ZStack({Fill(Color::white()),
                           Image::system(name).resizable().frame(64, 64).foregroundColor(
                               Color::black())});
        });
        QImage image = host.snapshot();
        // In the viewBox (0..64, offset by 18): the check's stroke is open, beside it is filled.
        EXPECT_GT(image.pixelColor(18 + 28, 18 + 42).lightness(), 200) << name;
        EXPECT_LT(image.pixelColor(18 + 32, 18 + 12).lightness(), 50) << name;
    }
}

// An unsized symbol takes 17 × 1.2 = 20.4 points and one at font 23 takes 23 × 1.2 = 27.6 in both
// width and height; a resizable one takes its 40 × 40 frame instead of the font.
TEST(Symbol, IsSizedByTheFontUnlessResizable) {
    TestHost host(QSizeF(200, 200), EdgeInsets{});
    host.show([] {
        return VStack({Image::system("trash").accessibilityIdentifier("body"),
                       Image::system("trash").font(Font::system(23)).accessibilityIdentifier("big"),
                       Image::system("trash").resizable().frame(40, 40).accessibilityIdentifier(
                           "stretched")});
    });
    EXPECT_NEAR(host.frame(byId("body"))->height(), 17 * 1.2, 0.01);
    EXPECT_NEAR(host.frame(byId("big"))->height(), 23 * 1.2, 0.01);
    EXPECT_NEAR(host.frame(byId("big"))->width(), 23 * 1.2, 0.01);
    EXPECT_NEAR(host.frame(byId("stretched"))->height(), 40, 0.01);
}

}  // namespace
