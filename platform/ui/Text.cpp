/*
 * Lays text out into lines with Qt and caches the results process-wide, keyed by text, font, width
 * and extra line spacing. textLines looks a layout up or builds it with layOut, which splits the
 * text at line feeds and wraps each paragraph with QTextLayout, or with narrowLines for near-zero
 * widths; measureText and textHeight return only its size. TextNode records every layout it is
 * measured with in a layout pass and, when drawing, reuses the narrowest one wide enough for its
 * frame, so the drawn lines match the measured size.
 */
#include "platform/ui/Text.hpp"

#include <QFontMetricsF>
#include <QSet>
#include <QTextLayout>
#include <cmath>
#include <unordered_map>

#include "platform/ui/detail/Nodes.hpp"
#include "platform/ui/detail/TextLines.hpp"

namespace ui {

namespace {

// Fonts compare by their fontKey string, so fonts that differ only outside family, points and
// weight share entries.
struct Key {
    std::string text;
    std::string font;
    double width;  // < 0: unbounded
    double lineSpacing;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& key) const {
        std::size_t h = std::hash<std::string>{}(key.text);
        h ^= std::hash<std::string>{}(key.font) + 0x9e3779b9 + (h << 6) + (h >> 2);
        h ^= std::hash<double>{}(key.width) + 0x9e3779b9 + (h << 6) + (h >> 2);
        h ^= std::hash<double>{}(key.lineSpacing) + 0x9e3779b9 + (h << 6) + (h >> 2);
        return h;
    }
};

struct Cache {
    std::unordered_map<Key, std::shared_ptr<const TextLines>, KeyHash> entries;
    TextMeasureStats stats;
};

Cache& cache() {
    static Cache instance;
    return instance;
}

// On reaching this size the whole cache is cleared, not trimmed.
const std::size_t cacheLimit = 50000;

std::string fontKey(const Font& font) {
    return font.family() + "|" + std::to_string(font.points()) + "|" +
           std::to_string(font.qfont().weight());
}

// Stacks probe every child's minimum with a proposal of 0. Laying a long text out one glyph per
// line is costly, and only the size is used: count the glyphs instead. Such lines draw nothing.
const double narrowestProbe = 0.5;
const double unboundedWidth = 1e6;  // one line per paragraph

// Counts one line per non-space character plus one per empty paragraph, and takes the widest
// distinct glyph as the width: "ab\n\ncd" gives 5 lines.
std::shared_ptr<const TextLines> narrowLines(std::shared_ptr<TextLines> lines, const QString& all,
                                             const QFontMetricsF& metrics, double lineSpacing) {
    double widest = 0;
    std::size_t count = 0;
    QSet<QChar> seen;
    bool paragraphEmpty = true;
    for (QChar c : all) {
        if (c == '\n') {
            if (paragraphEmpty)
                ++count;
            paragraphEmpty = true;
            continue;
        }
        paragraphEmpty = false;
        if (c.isSpace())
            continue;
        ++count;
        if (!seen.contains(c)) {
            seen.insert(c);
            widest = std::max(widest, metrics.horizontalAdvance(c));
        }
    }
    if (paragraphEmpty)
        ++count;
    lines->size =
        QSizeF(std::ceil(widest * 2) / 2, double(count) * lines->lineHeight - lineSpacing);
    lines->text = all;
    return lines;
}

std::shared_ptr<const TextLines> layOut(const std::string& text, const Font& font,
                                        std::optional<double> width, double lineSpacing) {
    auto lines = std::make_shared<TextLines>();
    const QFont& qfont = font.qfont();
    QFontMetricsF metrics(qfont);
    // Each line's height includes the extra spacing, and totals subtract one spacing so that the
    // last line carries none.
    lines->lineHeight = metrics.lineSpacing() + lineSpacing;
    lines->ascent = metrics.ascent();
    QString all = QString::fromStdString(text);
    if (all.isEmpty())
        return lines;
    if (width && *width <= narrowestProbe)
        return narrowLines(std::move(lines), all, metrics, lineSpacing);
    double y = 0;
    // Each paragraph (line feed) lays out on its own.
    qsizetype start = 0;
    // Looping while start <= size gives text ending in a line feed a final empty line: "a\n"
    // yields the paragraphs "a" and "".
    while (start <= all.size()) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        QString paragraph = all.mid(start, end - start);
        if (paragraph.isEmpty()) {
            // An empty paragraph still takes one line, with zero length, at its offset in the
            // whole text.
            lines->lines.push_back({start, 0, y, 0});
            y += lines->lineHeight;
        } else {
            QTextLayout layout(paragraph, qfont);
            QTextOption option;
            option.setWrapMode(width ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                     : QTextOption::NoWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            while (true) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(width ? std::max(0.0, *width) : unboundedWidth);
                lines->lines.push_back(
                    {start + line.textStart(), line.textLength(), y, line.naturalTextWidth()});
                y += lines->lineHeight;
            }
            layout.endLayout();
        }
        start = end + 1;
    }
    double widest = 0;
    for (const auto& line : lines->lines)
        widest = std::max(widest, line.width);
    // The width is rounded up to a half pixel: widest 10.2 gives 10.5.
    lines->size = QSizeF(std::ceil(widest * 2) / 2, y - lineSpacing);
    lines->text = all;
    return lines;
}

}  // namespace

std::shared_ptr<const TextLines> textLines(const std::string& text, const Font& font,
                                           std::optional<double> width, double lineSpacing) {
    auto& c = cache();
    // Negative widths share the entry for 0, and -1 marks an unbounded width.
    Key key{text, fontKey(font), width ? std::max(0.0, *width) : -1.0, lineSpacing};
    auto it = c.entries.find(key);
    if (it != c.entries.end()) {
        ++c.stats.cacheHits;
        return it->second;
    }
    ++c.stats.measured;
    auto lines = layOut(text, font, width, lineSpacing);
    if (c.entries.size() >= cacheLimit)
        c.entries.clear();
    c.entries.emplace(std::move(key), lines);
    return lines;
}

QSizeF measureText(const std::string& text, const Font& font, std::optional<double> width,
                   double lineSpacing) {
    return textLines(text, font, width, lineSpacing)->size;
}

double textHeight(const std::string& text, const Font& font, double width) {
    // The width's sign is dropped, so -200 measures like 200.
    return measureText(text, font, std::abs(width)).height();
}

TextMeasureStats textMeasureStats() {
    return cache().stats;
}
void resetTextMeasureStats() {
    cache().stats = {};
}
void clearTextMeasureCache() {
    cache().entries.clear();
}

// --- the Text node

QSizeF TextNode::sizeThatFits(const Proposal& p) {
    auto lines = textLines(text_, env_.font, p.width, env_.lineSpacing);
    // The recorded layouts are cleared at the start of each layout pass, so draw picks only from
    // the current one.
    if (measuredPass_ != currentLayoutPass()) {
        measuredLines_.clear();
        measuredPass_ = currentLayoutPass();
    }
    measuredLines_.push_back({p.width, lines});
    QSizeF size = lines->size;
    if (p.width)
        size.setWidth(std::min(size.width(), std::max(0.0, *p.width)));
    std::size_t count = lines->lines.size();
    // A line limit cuts the height to whole lines: a limit of 2 with line height 20 and spacing 4
    // gives 36.
    if (env_.lineLimit > 0 && count > std::size_t(env_.lineLimit)) {
        count = env_.lineLimit;
        size.setHeight(count * lines->lineHeight - env_.lineSpacing);
    }
    if (p.height && *p.height < size.height()) {
        // Too little height: as many whole lines as fit, at least one.
        double fit = std::max(1.0, std::floor((*p.height + env_.lineSpacing) / lines->lineHeight));
        size.setHeight(std::min(size.height(), fit * lines->lineHeight - env_.lineSpacing));
    }
    return size;
}

void TextNode::draw(QPainter& painter) {
    if (text_.empty())
        return;
    // The lines measured for the narrowest proposal that gave this width.
    std::shared_ptr<const TextLines> lines;
    std::optional<double> best;
    // Picks the narrowest proposed width that is no narrower than the frame less half a pixel; an
    // unbounded proposal counts as infinite.
    for (const auto& [width, measured] : measuredLines_) {
        double offered = width.value_or(infinity);
        if (offered + 0.5 < frame_.width())
            continue;
        if (!lines || offered < best.value_or(infinity)) {
            lines = measured;
            best = offered;
        }
    }
    if (!lines)
        lines = textLines(text_, env_.font, frame_.width() + 0.5, env_.lineSpacing);
    QColor color = env_.foreground ? env_.foreground->resolve() : Color::label().resolve();
    drawTextLines(
        painter, *lines, env_.font, frame_, color, env_.textAlignment, env_.lineLimit,
        env_.strikethrough ? std::optional<QColor>(env_.strikethrough->resolve()) : std::nullopt);
}

Element Text(std::string text) {
    return Element(std::make_shared<TextNode>(std::move(text)));
}

}  // namespace ui
