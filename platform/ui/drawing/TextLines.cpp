/*
 * Paints laid-out text lines into a frame. drawTextLines decides how many lines the frame's height
 * allows and caps them by the line limit. When anything is left out, it elides the last shown line
 * with an ellipsis. Each line is placed by the requested alignment at its own baseline, with a
 * strike-through when a colour is given. Only the elided last line is measured again; every other
 * line uses the offsets and widths already computed.
 */
#include "platform/ui/detail/TextLines.hpp"

#include <QFontMetricsF>
#include <cmath>

namespace ui {

namespace {
// How many units after the last shown line's end are handed to elision.
const qsizetype elisionLookahead = 256;
}  // namespace

void drawTextLines(QPainter& painter, const TextLines& lines, const Font& font, const QRectF& frame,
                   const QColor& color, TextAlignment alignment, int lineLimit,
                   std::optional<QColor> strike) {
    if (lines.lines.empty())
        return;
    const double slack = 0.5;
    std::size_t shown = 0;
    // A line is shown when its bottom lies within a quarter line plus 0.5 of the frame's bottom.
    // Example with line height 20 and frame height 45: the lines at 0 and 20 end by 40, which is
    // at most 50.5, so they are shown; the line at 40 ends at 60 and is not.
    while (shown < lines.lines.size() && lines.lines[shown].y + lines.lineHeight <=
                                             frame.height() + lines.lineHeight * 0.25 + slack)
        ++shown;
    // At least one line is drawn, even in a frame too short for it.
    shown = std::max<std::size_t>(shown, 1);
    if (lineLimit > 0)
        shown = std::min<std::size_t>(shown, lineLimit);
    bool cut = shown < lines.lines.size() || lines.cut;
    QFontMetricsF metrics(font.qfont());
    painter.save();
    painter.setFont(font.qfont());
    painter.setPen(color);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& line = lines.lines[i];
        QString piece = lines.text.mid(line.start, line.length);
        double width = line.width;
        if (cut && i + 1 == shown) {
            // Enough of what follows to overflow the line; eliding all of a long text would
            // cost as much as laying it out.
            QString rest = lines.text.mid(line.start, line.length + elisionLookahead);
            // When that line reaches the end of the laid-out text, an ellipsis is appended so the
            // elided result still shows that the text was cut.
            if (line.start + line.length >= lines.text.size())
                rest += QChar(0x2026);  // the text goes on past what was laid out
            piece = metrics.elidedText(rest.replace('\n', ' '), Qt::ElideRight, frame.width());
            width = metrics.horizontalAdvance(piece);
        }
        while (piece.endsWith(' ') || piece.endsWith('\n'))
            piece.chop(1);
        double x = frame.left();
        if (alignment == TextAlignment::center)
            x += (frame.width() - width) / 2;
        if (alignment == TextAlignment::trailing)
            x += frame.width() - width;
        double baseline = frame.top() + line.y + lines.ascent;
        painter.drawText(QPointF(x, baseline), piece);
        if (strike) {
            painter.save();
            // The strike's pen scales with the font: 1 at 17 points or less, 2 at 34 points.
            painter.setPen(QPen(*strike, std::max(1.0, font.points() / 17.0)));
            double middle = baseline - metrics.strikeOutPos();
            painter.drawLine(QPointF(x, middle),
                             QPointF(x + std::min(width, frame.width()), middle));
            painter.restore();
        }
    }
    painter.restore();
}

}  // namespace ui
