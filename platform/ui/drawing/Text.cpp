#include "platform/ui/drawing/Text.hpp"

#include <QFontMetricsF>
#include <QSet>
#include <QTextLayout>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/detail/TextLines.hpp"

namespace ui {

namespace {

// Of a very long text only a prefix can ever be laid out (see maximumTextLines): the key holds
// that prefix and whether the text goes on, so a long text is neither copied nor hashed whole.
const std::size_t keyBytes = 512 * 1024;
// At most this much of a text is handed to the line breaker, whatever the width.
const qsizetype maxLaidOutUnits = 128 * 1024;
// Line breaking looks ahead to the end of the text it was given for every line, which costs the
// square of a long run without break opportunities: long paragraphs are broken a piece at a time.
const qsizetype pieceUnits = 1024;
// A paragraph that is not wrapped is one line; beyond this much of it nothing could be seen.
const qsizetype unwrappedUnits = 4 * pieceUnits;

struct Key {
    std::string text;
    bool goesOn;  // the text is longer than `text`
    std::string font;
    double width;  // < 0: unbounded
    double lineSpacing;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& key) const {
        std::size_t h = std::hash<std::string>{}(key.text);
        h ^= std::hash<bool>{}(key.goesOn) + 0x9e3779b9 + (h << 6) + (h >> 2);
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

const std::size_t cacheLimit = 50000;

std::string fontKey(const Font& font) {
    return font.family() + "|" + std::to_string(font.points()) + "|" +
           std::to_string(font.qfont().weight());
}

// The part of `text` that layout may use, cut at the start of a character.
std::string_view usablePart(const std::string& text) {
    if (text.size() <= keyBytes)
        return text;
    std::size_t cut = keyBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string_view(text).substr(0, cut);
}

// Never ends between the two halves of a surrogate pair.
qsizetype pieceEnd(const QString& all, qsizetype from, qsizetype units, qsizetype limit) {
    if (limit - from <= units)
        return limit;
    qsizetype end = from + units;
    if (all.at(end - 1).isHighSurrogate())
        --end;
    return end;
}

// Stacks probe every child's minimum with a proposal of 0. Laying a long text out one glyph per
// line is costly, and only the size is used: count the glyphs instead. Such lines draw nothing.
const double narrowestProbe = 0.5;
const double unboundedWidth = 1e6;  // one line per paragraph

std::shared_ptr<const TextLines> narrowLines(std::shared_ptr<TextLines> lines, const QString& all,
                                             const QFontMetricsF& metrics, double lineSpacing) {
    double widest = 0;
    std::size_t count = 0;
    QSet<QChar> seen;
    bool paragraphEmpty = true;
    for (QChar c : all) {
        if (count >= maximumTextLines)
            break;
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
    if (paragraphEmpty && count < maximumTextLines)
        ++count;
    lines->size =
        QSizeF(std::ceil(widest * 2) / 2, double(count) * lines->lineHeight - lineSpacing);
    lines->text = all;
    return lines;
}

// Lays out one paragraph, all[from, to), below the lines already there, until it ends or the
// line budget is spent.
class ParagraphLayout {
  public:
    ParagraphLayout(TextLines& lines, const QString& all, const QFont& font,
                    std::optional<double> width, TextMeasureStats& stats)
        : lines_(lines), all_(all), font_(font), width_(width), stats_(stats) {}

    void layOut(qsizetype from, qsizetype to, double& y) {
        if (!width_) {
            qsizetype end = pieceEnd(all_, from, unwrappedUnits, to);
            append(from, breakLines(from, end), y);
            return;
        }
        qsizetype pos = from;
        qsizetype units = pieceUnits;
        while (pos < to && room() > 0) {
            qsizetype end = pieceEnd(all_, pos, units, to);
            auto piece = breakLines(pos, end);
            if (end == to) {
                append(pos, piece, y);
                return;
            }
            if (piece.size() < 2) {
                units *= 2;  // the piece fits one line: its break lies further on
                continue;
            }
            // The last line of a piece may break where only the cut allows it: it is laid out
            // again as the start of the next piece.
            piece.pop_back();
            append(pos, piece, y);
            pos += piece.back().start + piece.back().length;
            units = pieceUnits;
        }
    }

  private:
    std::size_t room() const { return maximumTextLines - lines_.lines.size(); }

    // Lines of all[from, end) with starts relative to `from`; no more than the budget needs.
    std::vector<TextLines::Line> breakLines(qsizetype from, qsizetype end) {
        QTextLayout layout(all_.mid(from, end - from), font_);
        QTextOption option;
        option.setWrapMode(width_ ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                  : QTextOption::NoWrap);
        layout.setTextOption(option);
        stats_.unitsLaidOut += std::uint64_t(end - from);
        std::vector<TextLines::Line> made;
        layout.beginLayout();
        while (made.size() <= room()) {  // one more than fits, as the piece's last may go again
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width_ ? std::max(0.0, *width_) : unboundedWidth);
            made.push_back({line.textStart(), line.textLength(), 0, line.naturalTextWidth()});
        }
        layout.endLayout();
        return made;
    }

    void append(qsizetype from, const std::vector<TextLines::Line>& made, double& y) {
        for (const auto& line : made) {
            if (room() == 0)
                return;
            lines_.lines.push_back({from + line.start, line.length, y, line.width});
            ++stats_.linesBuilt;
            y += lines_.lineHeight;
        }
    }

    TextLines& lines_;
    const QString& all_;
    const QFont& font_;
    std::optional<double> width_;
    TextMeasureStats& stats_;
};

std::shared_ptr<const TextLines> layOut(std::string_view text, bool goesOn, const Font& font,
                                        std::optional<double> width, double lineSpacing) {
    auto lines = std::make_shared<TextLines>();
    const QFont& qfont = font.qfont();
    QFontMetricsF metrics(qfont);
    lines->lineHeight = metrics.lineSpacing() + lineSpacing;
    lines->ascent = metrics.ascent();
    QString all = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (all.size() > maxLaidOutUnits) {
        all.truncate(pieceEnd(all, 0, maxLaidOutUnits, all.size()));
        goesOn = true;
    }
    if (all.isEmpty())
        return lines;
    if (width && *width <= narrowestProbe)
        return narrowLines(std::move(lines), all, metrics, lineSpacing);
    ParagraphLayout paragraphs(*lines, all, qfont, width, cache().stats);
    double y = 0;
    // Each paragraph (line feed) lays out on its own.
    qsizetype start = 0;
    while (start <= all.size() && lines->lines.size() < maximumTextLines) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        if (end == start) {
            lines->lines.push_back({start, 0, y, 0});
            ++cache().stats.linesBuilt;
            y += lines->lineHeight;
        } else {
            paragraphs.layOut(start, end, y);
        }
        start = end + 1;
    }
    const auto& last = lines->lines.back();
    lines->cut = goesOn || last.start + last.length < all.size();
    double widest = 0;
    for (const auto& line : lines->lines)
        widest = std::max(widest, line.width);
    lines->size = QSizeF(std::ceil(widest * 2) / 2, y - lineSpacing);
    lines->text = all;
    return lines;
}

}  // namespace

std::shared_ptr<const TextLines> textLines(const std::string& text, const Font& font,
                                           std::optional<double> width, double lineSpacing) {
    auto& c = cache();
    std::string_view usable = usablePart(text);
    Key key{std::string(usable), usable.size() < text.size(), fontKey(font),
            width ? std::max(0.0, *width) : -1.0, lineSpacing};
    auto it = c.entries.find(key);
    if (it != c.entries.end()) {
        ++c.stats.cacheHits;
        return it->second;
    }
    ++c.stats.measured;
    auto lines = layOut(usable, key.goesOn, font, width, lineSpacing);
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
    if (measuredPass_ != currentLayoutPass()) {
        measuredLines_.clear();
        measuredPass_ = currentLayoutPass();
    }
    measuredLines_.push_back({p.width, lines});
    QSizeF size = lines->size;
    if (p.width)
        size.setWidth(std::min(size.width(), std::max(0.0, *p.width)));
    std::size_t count = lines->lines.size();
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
