// Long texts: however long a text is, laying it out costs no more than the lines it can show,
// and the lines that are shown break exactly where laying out the whole paragraph breaks them.

#include <gtest/gtest.h>

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/detail/TextLines.hpp"

using namespace ui;

namespace {

// Every layout and measurement in these tests uses this one font at size 17, so line heights and
// widths stay comparable between tests.
Font bodyFont() {
    return Font::custom("PingFang SC", 17);
}

// Appends whole copies of the piece until the size reaches the byte count, so the result can run
// past it by up to one piece less a byte; the reserve covers that overshoot.
std::string repeated(const std::string& piece, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes)
        text += piece;
    return text;
}

std::string words(std::size_t bytes) {
    static const char* list[] = {"memo", "walk",  "coffee", "remember", "river", "tomorrow",
                                 "a",    "light", "window", "garden",   "paper", "call"};
    std::string text;
    // Because 7 and 12 share no factor, i * 7 % 12 visits all twelve words in a fixed shuffled
    // order: i = 0, 1, 2 give "memo", "light", "coffee". Every ninth word is followed by a comma,
    // and the loop stops only once the size reaches the byte count, so the last word can overshoot
    // it.
    for (std::size_t i = 0; text.size() < bytes; ++i)
        text += std::string(list[(i * 7) % 12]) + (i % 9 == 8 ? ", " : " ");
    return text;
}

std::string unbroken(std::size_t bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes; ++i)
        text += char('a' + (i * 7) % 26);
    return text;
}

// --- bounded work

struct LongCase {
    std::string name;
    std::string text;
    // No width, as in the unwrapped case, lays the text out with nothing to wrap it.
    std::optional<double> width;
};

class LongTextWork : public ::testing::TestWithParam<LongCase> {};

TEST_P(LongTextWork, LaysOutOnlyWhatTheShownLinesNeed) {
    const LongCase& c = GetParam();
    // The cache is cleared and the counters are reset so that the stats count only this one layout
    // and not a cached result.
    clearTextMeasureCache();
    resetTextMeasureStats();
    auto lines = textLines(c.text, bodyFont(), c.width, 0);
    auto stats = textMeasureStats();

    // The cap is fixed while the texts run from one to five megabytes, so the work has to stop
    // near the shown lines and not grow with the length of the text.
    EXPECT_LT(stats.unitsLaidOut, 64u * 1024u) << "of " << c.text.size() << " bytes";
    EXPECT_LE(stats.linesBuilt, maximumTextLines);
    EXPECT_LE(lines->lines.size(), maximumTextLines);
    // Every case is far longer than the lines that can be shown, so each result must report itself
    // as cut.
    EXPECT_TRUE(lines->cut);
    EXPECT_NEAR(lines->size.height(), double(lines->lines.size()) * lines->lineHeight, 0.01);
    if (c.width) {
        // Only with a width is the line count pinned to the maximum; the unwrapped case is held
        // just to the upper bound checked above.
        EXPECT_EQ(lines->lines.size(), maximumTextLines);
    }
    // The text goes on where the lines stop.
    const auto& last = lines->lines.back();
    // The last shown line must end before the text does, which proves the layout stopped early and
    // did not reach the end.
    EXPECT_LT(std::size_t(last.start + last.length), c.text.size());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LongTextWork,
    ::testing::Values(LongCase{"unbroken_megabyte", unbroken(1 << 20), 220.0},
                      LongCase{"unbroken_five_megabytes", unbroken(5 << 20), 290.0},
                      LongCase{"words_five_megabytes", words(5 << 20), 220.0},
                      LongCase{"line_feeds_five_megabytes", std::string(5 << 20, '\n'), 220.0},
                      LongCase{"ideographs_megabyte", repeated("\u8bb0\u5fc6\u4e66", 1 << 20),
                               220.0},
                      LongCase{"unbroken_megabyte_one_glyph_wide", unbroken(1 << 20), 3.0},
                      LongCase{"unbroken_megabyte_unwrapped", unbroken(1 << 20), std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(LongText, NarrowestProbeCountsNoMoreThanTheShownLines) {
    QSizeF probe = measureText(unbroken(1 << 20), bodyFont(), 0.0);
    double line = measureText("A", bodyFont(), std::nullopt).height();
    // Even at width 0, where every glyph would need a line of its own, the measured height stops
    // at maximumTextLines single-line heights.
    EXPECT_NEAR(probe.height(), double(maximumTextLines) * line, 0.01);
}

TEST(LongText, TextsThatGoOnShareTheirLayout) {
    // Only a prefix of a very long text can be shown: two texts that differ after it measure
    // alike, and the second comes from the cache.
    std::string text = unbroken(3 << 20);
    clearTextMeasureCache();
    resetTextMeasureStats();
    QSizeF first = measureText(text, bodyFont(), 220);
    // Only the final byte changes, and it lies far past the prefix the shown lines can reach.
    text.back() = '!';
    QSizeF second = measureText(text, bodyFont(), 220);
    EXPECT_EQ(first, second);
    // One real measurement plus one cache hit means the second text was matched on its shown
    // prefix and not on its full contents.
    EXPECT_EQ(textMeasureStats().measured, 1u);
    EXPECT_EQ(textMeasureStats().cacheHits, 1u);
}

// --- the same lines as one whole layout

struct ParagraphCase {
    std::string name;
    std::string text;
};

class LongParagraph : public ::testing::TestWithParam<std::tuple<ParagraphCase, double>> {};

TEST_P(LongParagraph, BreaksAsWhenLaidOutWhole) {
    const auto& [c, width] = GetParam();
    QString all = QString::fromStdString(c.text);
    // The size is counted in UTF-16 units, and above 2500 the text is long enough for textLines to
    // lay it out in pieces, which is the case this test compares against a whole layout.
    ASSERT_GT(all.size(), 2500) << "long enough to be laid out in pieces";
    QTextLayout whole(all, bodyFont().qfont());
    QTextOption option;
    // This mode breaks inside a word when no word boundary fits, so the unbroken and link cases
    // still wrap in the whole layout.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    whole.setTextOption(option);
    whole.beginLayout();
    std::vector<TextLines::Line> expected;
    for (QTextLine line = whole.createLine(); line.isValid(); line = whole.createLine()) {
        line.setLineWidth(width);
        // Only start, length and natural width are compared below; the third field is left at 0.
        expected.push_back({line.textStart(), line.textLength(), 0, line.naturalTextWidth()});
    }
    whole.endLayout();

    clearTextMeasureCache();
    auto lines = textLines(c.text, bodyFont(), width, 0);
    // The pieced layout must yield the whole layout's lines up to the maximum, no more and no
    // fewer.
    ASSERT_EQ(lines->lines.size(), std::min(expected.size(), maximumTextLines));
    for (std::size_t i = 0; i < lines->lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(lines->lines[i].start, expected[i].start);
        EXPECT_EQ(lines->lines[i].length, expected[i].length);
        EXPECT_NEAR(lines->lines[i].width, expected[i].width, 0.01);
    }
    // The result is cut exactly when the whole paragraph needs more lines than can be shown.
    EXPECT_EQ(lines->cut, expected.size() > maximumTextLines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LongParagraph,
    ::testing::Combine(
        ::testing::Values(ParagraphCase{"words", words(6000)},
                          ParagraphCase{"unbroken", unbroken(5000)},
                          ParagraphCase{"link_among_words", words(900) + "https://example.org/" +
                                                                unbroken(3000) + " " + words(900)},
                          ParagraphCase{"ideographs", repeated("\u8bb0\u5fc6\u4e66\u3002", 9000)},
                          ParagraphCase{"emoji_between_letters",
                                        repeated("ab\U0001F600\U0001F44D\U0001F3FDc", 12000)},
                          ParagraphCase{"combining_accents", repeated("e\u0301", 6000)},
                          ParagraphCase{"hyphenated", repeated("well-known-", 4000)}),
        ::testing::Values(220.0, 57.5, 100000.0)),
    [](const auto& info) {
        // The width is truncated to an int for the test name, so 57.5 appears as "57".
        return std::get<0>(info.param).name + "_" + std::to_string(int(std::get<1>(info.param)));
    });

// --- drawing: "…" where the text is cut

// A paint device that keeps the text drawn on it, one string per baseline.
class TextRecorder : public QPaintDevice {
  public:
    // Every painter on this device draws through the one mutable engine, which is what lets
    // lines() read back what was drawn.
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<QString> lines() const {
        std::vector<QString> result;
        // The map is ordered by baseline, so the lines come back from top to bottom.
        for (const auto& [y, text] : engine_.byBaseline)
            result.push_back(text);
        return result;
    }

  protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
            case PdmHeight:
                // A very large device keeps the drawn text from being clipped by its bounds.
                return 100000;
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                // With a ratio of 1, the scaled metric is the scale factor itself.
                return int(devicePixelRatioFScale());
            default:
                return 96;
        }
    }

  private:
    struct Engine : QPaintEngine {
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            // Baselines are keyed in hundredths of a point, so fragments drawn on the same
            // baseline join into one string, and small float differences within a line round to
            // the same key.
            byBaseline[qRound(p.y() * 100)] += item.text();
        }
        Type type() const override { return User; }
        std::map<int, QString> byBaseline;
    };
    mutable Engine engine_;
};

std::vector<QString> drawnLines(const std::string& text, double width, double height) {
    auto lines = textLines(text, bodyFont(), width, 0);
    TextRecorder device;
    QPainter painter(&device);
    drawTextLines(painter, *lines, bodyFont(), QRectF(0, 0, width, height), Qt::black,
                  TextAlignment::leading, 0, std::nullopt);
    painter.end();
    return device.lines();
}

const QString ellipsis(QChar(0x2026));

TEST(LongTextDrawing, TextCutAfterItsLastLineEndsWithAnEllipsis) {
    auto measured = measureText(unbroken(1 << 20), bodyFont(), 220);
    // The frame is exactly the measured height, so every laid-out line fits, and any ellipsis
    // comes from the text being cut and not from the frame.
    auto drawn = drawnLines(unbroken(1 << 20), 220, measured.height());
    ASSERT_EQ(drawn.size(), maximumTextLines);
    EXPECT_TRUE(drawn.back().endsWith(ellipsis)) << drawn.back().toStdString();
    // The ellipsis may only appear on the last line, never on the line before it.
    EXPECT_FALSE(drawn[drawn.size() - 2].contains(ellipsis));
}

TEST(LongTextDrawing, TextThatEndsShowsNoEllipsis) {
    std::string text = words(300);
    auto measured = measureText(text, bodyFont(), 220);
    auto drawn = drawnLines(text, 220, measured.height());
    ASSERT_GT(drawn.size(), 1u);
    for (const QString& line : drawn)
        EXPECT_FALSE(line.contains(ellipsis)) << line.toStdString();
}

TEST(LongTextDrawing, FrameTooShortCutsTheLastShownLine) {
    std::string text = words(300);
    double line = measureText("A", bodyFont(), std::nullopt).height();
    // A frame two lines high holds only two lines of a text that needs more, so the drawing itself
    // has to cut the text and end the second line with the ellipsis.
    auto drawn = drawnLines(text, 220, line * 2);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FALSE(drawn[0].contains(ellipsis));
    EXPECT_TRUE(drawn[1].endsWith(ellipsis)) << drawn[1].toStdString();
}

}  // namespace
