#pragma once
// Text: wraps at the proposed width (word wrap, long words broken), width = widest line,
// height = lines × line height; an unspecified width gives one line; too little height truncates
// the last shown line with "…". A text shows at most maximumTextLines lines: a longer one ends
// with "…" there, and measuring or drawing it costs no more than those lines. Font, colour, line
// limit, strike-through and alignment come from the modifiers above it (Element::font,
// foregroundColor, ...); default body 17 points, label colour.

#include <QSizeF>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/Font.hpp"

namespace ui {

Element Text(std::string text);

// The most lines a text is laid out and shown in, however long it is.
inline constexpr std::size_t maximumTextLines = 1000;

// The bounding size of `text` in `font` wrapped at `width` (nullopt: unbounded, one line per
// paragraph), as Text measures it. Cached per text, font and width.
QSizeF measureText(const std::string& text, const Font& font, std::optional<double> width,
                   double lineSpacing = 0);
// Height of `text` wrapped at `width` with unbounded height (the bounding-rectangle measure
// that the screens' height rules use).
double textHeight(const std::string& text, const Font& font, double width);

struct TextMeasureStats {
    std::uint64_t measured = 0;  // real measurements (cache misses)
    std::uint64_t cacheHits = 0;
    std::uint64_t unitsLaidOut = 0;  // UTF-16 code units handed to the line breaker
    std::uint64_t linesBuilt = 0;
};
TextMeasureStats textMeasureStats();
void resetTextMeasureStats();
void clearTextMeasureCache();

}  // namespace ui
