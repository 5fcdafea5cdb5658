// The font configuration read ahead of the first text: it never holds a start up, and text
// measured while it fills Qt's font database gets the faces it would get without it.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>

#include "platform/ui/core/Font.hpp"
#include "platform/ui/drawing/FontConfiguration.hpp"

namespace {

TEST(FontConfigurationAhead, AStartThatEndsBeforeTheApplicationIsReadyEndsAtOnce) {
    { ui::FontConfigurationAhead ahead; }  // no applicationReady: the thread must still end
    ui::awaitFontConfiguration();
    ui::FontConfigurationAhead again;  // and a later one starts and ends as well
    again.finish();
}

TEST(FontConfigurationAhead, TextMeasuredWhileTheDatabaseFillsGetsTheSameFaces) {
    const ui::Font fonts[] = {ui::Font::body(), ui::Font::system(11, ui::Weight::bold),
                              ui::Font::custom("A family no machine has", 15)};
    ui::FontConfigurationAhead ahead;
    ahead.applicationReady();
    std::vector<QString> families;
    std::vector<double> widths;
    for (const ui::Font& font : fonts) {
        families.push_back(QFontInfo(font.qfont()).family());
        widths.push_back(QFontMetricsF(font.qfont()).horizontalAdvance("Tallowmark"));
    }
    ahead.finish();
    for (std::size_t i = 0; i < std::size(fonts); ++i) {
        // A font of the same description, looked up once the database is full.
        QFont again(fonts[i].qfont().family());
        again.setPixelSize(fonts[i].qfont().pixelSize());
        again.setWeight(fonts[i].qfont().weight());
        EXPECT_EQ(QFontInfo(again).family(), families[i]) << i;
        EXPECT_DOUBLE_EQ(QFontMetricsF(again).horizontalAdvance("Tallowmark"), widths[i]) << i;
    }
}

}  // namespace
