// The application window: the screen inside a phone frame, foreground for alerts.

#include <gtest/gtest.h>

#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

TEST(Window, ShowsTheScreenInAPhoneFrame) {
    Window window(std::make_unique<BodyView>([] { return Text("Hello window"); }));
    EXPECT_GT(window.width(), 390);
    EXPECT_GT(window.height(), 844);
    EXPECT_EQ(window.host().surface()->size(), QSize(390, 844));
    EXPECT_EQ(Host::foreground(), &window.host());
    QImage shot = window.grab().toImage();
    // The frame is dark; the screen inside is the light window background.
    QPoint centre(shot.width() / 2, shot.height() / 2);
    EXPECT_LT(shot.pixelColor(6 * shot.width() / window.width(), centre.y()).lightness(), 60);
    EXPECT_GT(shot.pixelColor(centre).lightness(), 200);
}

}  // namespace
