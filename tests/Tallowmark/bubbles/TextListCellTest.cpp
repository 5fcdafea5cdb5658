/*
 * Tests TextListCell: bubbleHeight, which sizes a text bubble from its text, its width and the
 * height offered, and the cell's read-only text view with id YYTextView. measured gives the height
 * of text in the font these tests expect, so expected heights are built from it. The other tests
 * check that typing and focus are refused, that a very long unbroken memo lays out only the lines
 * it can show, that an empty memo still spans the bubble, and that tall text stays inside the
 * cell's frame.
 */
#include "Tallowmark/bubbles/TextListCell.hpp"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/Stack.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/MemoBuilder.hpp"

namespace {

using tallowmark::MemoItem;
using tallowmark::TextListCell;

MemoItem textMemo(const std::string& text) {
    return testsupport::memoOf("1", text);
}

double measured(const std::string& text, double width) {
    return ui::textHeight(text, ui::Font::custom("PingFang SC", 17), width);
}

TEST(TextListCellHeight, NeverLessThanTheOfferedHeightPlusSix) {
    std::string longText(600, 'x');
    struct Case {
        std::string text;
        double width, offered, expected;
    };
    // Short text at width 320 with 30 offered gives 30 + 6 = 36. Long text is measured at 320 −
    // 100 = 220, and its height plus 6 wins over the offer. A negative offer gives the same 36 as
    // an offer of 30.
    const Case cases[] = {
        {"short", 320, 30, 36},
        {longText, 320, 30, measured(longText, 220) + 6},
        {"", 320, 50, 56},
        // A bubble narrower than 100 measures at the absolute value of width − 100.
        {longText, 60, 0, measured(longText, 40) + 6},
        {"short", 320, -30, 36},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(TextListCell::bubbleHeight(c.text, c.width, c.offered), c.expected)
            << c.text.size() << " chars at " << c.width;
    }
    // Guards the second case: the long text really is taller than the offer, so that case checks
    // the measured height.
    EXPECT_GT(measured(longText, 220), 30);
}

const ui::Query kTextView = ui::byId("YYTextView");

TEST(TextListCell, ShowsTheMemoTextReadOnly) {
    ui::TestHost host(QSizeF(320, 60), {});
    host.show<TextListCell>(TextListCell::Inputs{textMemo("Buy oat milk")}, false, false, false,
                            true);
    host.pump();
    EXPECT_EQ(host.textOf(kTextView), "Buy oat milk");
    // The bubble's own text view takes no typing: it is not an editable control.
    EXPECT_FALSE(host.type(kTextView, "!"));
    EXPECT_FALSE(host.focus(kTextView));
    host.pump();
    EXPECT_EQ(host.textOf(kTextView), "Buy oat milk");
    EXPECT_FALSE(host.exists(ui::byText("Buy oat milk!")));
}

TEST(TextListCell, MemoWithoutSpacesCostsOnlyTheLinesItCanShow) {
    // 2^20 letters in a repeating pattern with no spaces, so the text has no word break to wrap
    // at.
    std::string unbroken;
    for (std::size_t i = 0; i < (1u << 20); ++i)
        unbroken += char('a' + (i * 7) % 26);
    // Cleared and reset, so the stats count only the layout done below.
    ui::clearTextMeasureCache();
    ui::resetTextMeasureStats();
    double height = TextListCell::bubbleHeight(unbroken, 320, 0);
    // The height is capped at maximumTextLines times the height of one line, plus the 6.
    EXPECT_DOUBLE_EQ(height, double(ui::maximumTextLines) * measured("a", 220) + 6);

    ui::TestHost host(QSizeF(320, height), {});
    host.show<TextListCell>(TextListCell::Inputs{textMemo(unbroken)}, false, false, false, true);
    host.pump();
    EXPECT_EQ(host.textOf(kTextView).value_or("").size(), unbroken.size());
    // Laying out all 1,048,576 letters would exceed this bound. Staying below 256 × 1024 shows
    // layout stops after the visible lines, though the view still holds the whole text.
    EXPECT_LT(ui::textMeasureStats().unitsLaidOut, 256u * 1024u);
}

TEST(TextListCell, EmptyMemoShowsAnEmptyTextViewAcrossTheBubble) {
    ui::TestHost host(QSizeF(320, 60), {});
    host.show<TextListCell>(TextListCell::Inputs{textMemo("")}, false, false, false, true);
    host.pump();
    ASSERT_TRUE(host.exists(kTextView));
    EXPECT_EQ(host.textOf(kTextView), "");
    EXPECT_DOUBLE_EQ(host.frame(kTextView)->width(), 320);
}

// A bubble squeezed into a short row above a red band.
class SqueezedBubble : public ui::View {
  public:
    explicit SqueezedBubble(MemoItem memo) : memo_(std::move(memo)) {}
    ui::Element body() override {
        // The cell is framed 40 high on top of a 100-high red fill, so anything drawn past the
        // cell shows up on the red.
        return ui::VStack({.spacing = 0}, {embed<TextListCell>("cell", TextListCell::Inputs{memo_},
                                                               false, false, false, true)
                                               .frame(320, 40),
                                           ui::Fill(ui::Color::rgb(255, 0, 0)).frame(320, 100)});
    }

  private:
    MemoItem memo_;
};

TEST(TextListCell, TextTallerThanTheBubbleStaysWithinItsFrame) {
    std::string tall = "first line";
    for (int i = 0; i < 12; ++i)
        tall += "\nmore and more text";
    ui::TestHost host(QSizeF(320, 140), {});
    host.show<SqueezedBubble>(textMemo(tall));
    host.pump();
    auto frame = host.frame(kTextView);
    ASSERT_TRUE(frame);
    EXPECT_LE(frame->bottom(), 40);
    QImage picture = host.snapshot();
    int notRed = 0;
    // Rows 45 to 134 leave out the 5 pixels nearest each edge of the band, which runs from 40 to
    // 140.
    for (int y = 45; y < 135; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (picture.pixelColor(x, y) != QColor(255, 0, 0))
                ++notRed;
        }
    }
    EXPECT_EQ(notRed, 0) << "text drawn below the bubble";
}

}  // namespace
