#include "Tallowmark/bubbles/TextListCell.hpp"

#include <gtest/gtest.h>

#include "platform/ui/TestHost.hpp"
#include "platform/ui/Text.hpp"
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
    EXPECT_GT(measured(longText, 220), 30);
}

TEST(TextListCell, ShowsTheMemoTextReadOnly) {
    ui::TestHost host(QSizeF(320, 60), {});
    auto& cell = host.show<TextListCell>(TextListCell::Inputs{textMemo("Buy oat milk")}, false,
                                         false, false, true);
    host.pump();
    EXPECT_EQ(cell.textStr(), "Buy oat milk");
    auto shown = host.findAll(ui::byText("Buy oat milk"));
    ASSERT_FALSE(shown.empty());
    // Typing into a bubble changes nothing: the text view is not editable.
    host.type(ui::byText("Buy oat milk"), "!");
    EXPECT_EQ(cell.textStr(), "Buy oat milk");
    EXPECT_FALSE(host.exists(ui::byText("Buy oat milk!")));
}

TEST(TextListCell, MemoWithoutSpacesCostsOnlyTheLinesItCanShow) {
    std::string unbroken;
    for (std::size_t i = 0; i < (1u << 20); ++i)
        unbroken += char('a' + (i * 7) % 26);
    ui::clearTextMeasureCache();
    ui::resetTextMeasureStats();
    double height = TextListCell::bubbleHeight(unbroken, 320, 0);
    EXPECT_DOUBLE_EQ(height, double(ui::maximumTextLines) * measured("a", 220) + 6);

    ui::TestHost host(QSizeF(320, height), {});
    auto& cell = host.show<TextListCell>(TextListCell::Inputs{textMemo(unbroken)}, false, false,
                                         false, true);
    host.pump();
    EXPECT_EQ(cell.textStr().size(), unbroken.size());
    EXPECT_LT(ui::textMeasureStats().unitsLaidOut, 256u * 1024u);
}

TEST(TextListCell, EmptyMemoShowsAnEmptyTextView) {
    ui::TestHost host(QSizeF(320, 60), {});
    auto& cell =
        host.show<TextListCell>(TextListCell::Inputs{textMemo("")}, false, false, false, true);
    host.pump();
    EXPECT_EQ(cell.textStr(), "");
}

}  // namespace
