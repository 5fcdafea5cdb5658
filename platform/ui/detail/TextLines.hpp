#pragma once
// Wrapped lines of a text, as measured (cached) and drawn.

#include <QColor>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

#include "platform/ui/core/Font.hpp"
#include "platform/ui/core/Node.hpp"

namespace ui {

struct TextLines {
    struct Line {
        qsizetype start;
        qsizetype length;
        double y;
        double width;
    };
    QString text;
    std::vector<Line> lines;
    bool cut = false;  // the text goes on past the last line
    double lineHeight = 0;
    double ascent = 0;
    QSizeF size;
};

std::shared_ptr<const TextLines> textLines(const std::string& text, const Font& font,
                                           std::optional<double> width, double lineSpacing);

// Draws the lines that fit in `frame`; the last shown line ends with "…" when text is cut.
void drawTextLines(QPainter& painter, const TextLines& lines, const Font& font, const QRectF& frame,
                   const QColor& color, TextAlignment alignment, int lineLimit,
                   std::optional<QColor> strike);

}  // namespace ui
