/*
 * Walks the top layer's node tree to check how its texts read, using two recursive walks. eachText
 * carries the clip bounds and accessibility ids down the tree and hands over each text that mostly
 * shows; eachHosted reaches the Qt widgets embedded in the tree. wrappedOrCutLabels lays each text
 * out again with fitOf to count its lines and checks hosted labels and buttons against their size
 * hints. lowContrastTexts takes one snapshot at scale 2, maps each frame into it and compares
 * colours by pixel counts.
 */
#include "platform/ui/testing/LabelSweep.hpp"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/detail/TextLines.hpp"
#include "platform/ui/host/HostImpl.hpp"
#include "platform/ui/hosted/HostedNode.hpp"
#include "platform/ui/layout/ScrollNodes.hpp"
#include "platform/ui/testing/TestHost.hpp"

namespace ui {

namespace {

// Passed by value, so ids pushed in one subtree never reach its siblings; ids are pushed outermost
// first and reversed when a text is reported.
struct Visit {
    std::vector<std::string> ids;  // innermost last while walking
};

// How a text sits in its frame: the lines it takes at the frame's width, how many of them the
// frame's height and the line limit let show (as drawing decides), and whether it is cut.
struct Fit {
    std::size_t lines = 0;
    std::size_t shown = 0;
    bool cut = false;
};

// A line counts as shown when its bottom fits within the frame height plus a quarter line and half
// a point of slack; for example, with lineHeight 20, a 40-high frame and lines at y 0, 20 and 40,
// the bottoms are 20, 40 and 60 against 45.5, so 2 show. Laying out at the width plus half a point
// keeps rounding from adding a line.
Fit fitOf(const TextNode& node) {
    const Env& env = node.env();
    auto lines = textLines(node.text(), env.font, node.frame().width() + 0.5, env.lineSpacing);
    std::size_t shown = 0;
    while (shown < lines->lines.size() &&
           lines->lines[shown].y + lines->lineHeight <=
               node.frame().height() + lines->lineHeight * 0.25 + 0.5)
        ++shown;
    // At least one line counts as shown, even in a frame shorter than a line; a positive lineLimit
    // then caps the count.
    shown = std::max<std::size_t>(shown, 1);
    if (env.lineLimit > 0)
        shown = std::min<std::size_t>(shown, std::size_t(env.lineLimit));
    return {lines->lines.size(), shown, shown < lines->lines.size() || lines->cut};
}

// Only space, tab and newline split words, so any other whitespace leaves a text as one word.
bool isOneWord(const std::string& text) {
    return !text.empty() && text.find_first_of(" \t\n") == std::string::npos;
}

std::string linesNote(const std::string& problem, std::size_t lines, std::size_t shown) {
    std::ostringstream out;
    out << problem << " (" << lines << " lines, " << shown << " shown)";
    return out.str();
}

// The last layer tree is taken as the one on top; nullptr when there are none, and both sweeps
// then return nothing.
Node* topLayer(const TestHost& host) {
    auto trees = const_cast<TestHost&>(host).host().layerTrees();
    return trees.empty() ? nullptr : trees.back();
}

QRectF window(const TestHost& host) {
    return QRectF(QPointF(0, 0), const_cast<TestHost&>(host).host().size());
}

// Walks the visible texts of `node`, with the identifiers around each, innermost first, and
// the part of each that its scroll views and clipping let show. A text mostly hidden (a row
// scrolled under a bar) is left out: what shows of it is not there to be read.
void eachText(
    Node& node, Visit visit, QRectF bounds,
    const std::function<void(TextNode&, const std::vector<std::string>&, const QRectF&)>& found) {
    // Nearly transparent nodes drop their whole subtree; a clipping node narrows the bounds for
    // itself and all below it.
    if (auto* draw = dynamic_cast<DrawNode*>(&node)) {
        if (draw->opacity <= 0.01)
            return;
        if (draw->clip)
            bounds = bounds.intersected(draw->frame());
    }
    // A scroll view's frame clips its content, so rows scrolled out of it fall outside the bounds.
    if (dynamic_cast<ScrollViewNode*>(&node))
        bounds = bounds.intersected(node.frame());
    if (!node.accessibilityId.empty())
        visit.ids.push_back(node.accessibilityId);
    if (auto* text = dynamic_cast<TextNode*>(&node)) {
        QRectF frame = text->frame();
        QRectF shown = bounds.intersected(frame);
        // A text is reported only when at least half its width and half its height lie within the
        // bounds, and empty or zero-sized texts never are.
        if (!text->text().empty() && frame.width() > 0.5 && frame.height() > 0.5 &&
            shown.height() >= frame.height() / 2 && shown.width() >= frame.width() / 2) {
            std::vector<std::string> inner(visit.ids.rbegin(), visit.ids.rend());
            found(*text, inner, shown);
        }
    }
    // Each child gets its own copy of the ids and the bounds narrowed so far.
    for (const auto& child : node.children())
        eachText(*child, visit, bounds, found);
}

void eachHosted(Node& node, const std::function<void(HostedNode&)>& found) {
    if (auto* hosted = dynamic_cast<HostedNode*>(&node))
        found(*hosted);
    for (const auto& child : node.children())
        eachHosted(*child, found);
}

// Labels and buttons inside a hosted widget that show less than their whole text.
void cutWidgets(QWidget& root, std::vector<LabelFinding>& findings) {
    // One pixel of slack: a widget 80 wide is reported when its text needs 82, not 81. The frame
    // is given in the coordinates of the root's parent.
    auto check = [&](QWidget& widget, const QString& text, int needed) {
        if (text.isEmpty() || !widget.isVisibleTo(&root) || widget.width() + 1 >= needed)
            return;
        QRect frame(widget.mapTo(root.parentWidget(), QPoint(0, 0)), widget.size());
        findings.push_back({text.toStdString(),
                            "hosted " + std::string(widget.metaObject()->className()) + " is " +
                                std::to_string(widget.width()) + " wide, its text needs " +
                                std::to_string(needed),
                            QRectF(frame)});
    };
    for (QLabel* label : root.findChildren<QLabel*>()) {
        // Only labels that do not wrap are measured against their size hint.
        if (!label->wordWrap())
            check(*label, label->text(), label->sizeHint().width());
    }
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>())
        check(*button, button->text(), button->sizeHint().width());
}

double luminance(const QColor& c) {
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The default ratio 21 is the highest possible, so an area too small to sample never counts as
// low.
struct Contrast {
    double ratio = 21;
    QRgb background = 0;
};

// In `area` of the snapshot: what the text is drawn on covers most of it, and its strokes stand
// out from that the most.
Contrast contrastIn(const QImage& shot, QRect area) {
    // The area is clipped to the image first; anything narrower or shorter than two pixels returns
    // the passing default.
    area = area.intersected(shot.rect());
    if (area.width() < 2 || area.height() < 2)
        return {};
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[shot.pixel(x, y)];
    // The background is the most frequent colour; on a tie std::max_element keeps the first, the
    // lowest QRgb in map order.
    QRgb background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                          return a.second < b.second;
                      })->first;
    // Starting at 1 (the background against itself), the ratio becomes the highest contrast any
    // colour in the area has with it, so a few strong pixels are enough.
    Contrast found{1, background};
    for (const auto& entry : counts)
        found.ratio = std::max(found.ratio, contrastRatio(QColor(entry.first), QColor(background)));
    return found;
}

void addIfLow(std::vector<LabelFinding>& findings, const std::string& text, const QRectF& frame,
              const Contrast& contrast, double minimum) {
    // A small tolerance lets a ratio equal to the minimum up to rounding pass.
    if (contrast.ratio + 1e-6 >= minimum)
        return;
    std::ostringstream out;
    // Rounded to two places, e.g. 3.14159 becomes 3.14.
    out << "contrast " << std::round(contrast.ratio * 100) / 100 << " : 1 on "
        << QColor(contrast.background).name().toStdString();
    findings.push_back({text, out.str(), frame});
}

}  // namespace

// White on black gives (1 + 0.05) / (0 + 0.05) = 21; two equal colours give 1; the order of the
// arguments does not matter.
double contrastRatio(const QColor& a, const QColor& b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double drawnContrast(const TestHost& host, const QRectF& area) {
    // Frames in points are doubled into snapshot pixels and grown to whole pixels by
    // toAlignedRect.
    const double scale = 2;
    QImage shot = host.snapshot(scale).convertToFormat(QImage::Format_RGB32);
    QRect scaled = QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect();
    return contrastIn(shot, scaled).ratio;
}

std::vector<LabelFinding> wrappedOrCutLabels(const TestHost& host,
                                             const LabelSweepOptions& options) {
    std::vector<LabelFinding> findings;
    Node* top = topLayer(host);
    if (!top)
        return findings;
    // The walk starts from the whole window and no ids.
    eachText(
        *top, {}, window(host),
        [&](TextNode& text, const std::vector<std::string>& ids, const QRectF&) {
            Fit fit = fitOf(text);
            if (isOneWord(text.text()) && fit.shown > 1)
                findings.push_back({text.text(),
                                    linesNote("one word broken over lines", fit.lines, fit.shown),
                                    text.frame()});
            // Without mayElide, every cut text is reported; a one-word text both wrapped and cut
            // gives two findings.
            if (fit.cut && !(options.mayElide && options.mayElide(text.text(), ids)))
                findings.push_back({text.text(),
                                    linesNote("cut off with an ellipsis", fit.lines, fit.shown),
                                    text.frame()});
        });
    eachHosted(*top, [&](HostedNode& node) {
        if (HostedControl* control = node.control(); control && control->widget())
            cutWidgets(*control->widget(), findings);
    });
    return findings;
}

std::vector<LabelFinding> lowContrastTexts(const TestHost& host, double minimum) {
    std::vector<LabelFinding> findings;
    Node* top = topLayer(host);
    if (!top)
        return findings;
    const double scale = 2;
    // One snapshot serves every text and widget; scaled maps a frame in points onto its pixels.
    QImage shot = host.snapshot(scale).convertToFormat(QImage::Format_RGB32);
    auto scaled = [scale](const QRectF& frame) {
        return QRectF(frame.topLeft() * scale, frame.size() * scale).toAlignedRect();
    };
    eachText(*top, {}, window(host),
             [&](TextNode& text, const std::vector<std::string>&, const QRectF& shown) {
                 if (!text.env().enabled)
                     return;  // a disabled control's dimmed title is not there to be read
                 // Contrast is sampled only over the part that shows, while the finding carries
                 // the text's whole frame.
                 addIfLow(findings, text.text(), text.frame(), contrastIn(shot, scaled(shown)),
                          minimum);
             });
    eachHosted(*top, [&](HostedNode& node) {
        HostedControl* control = node.control();
        QWidget* root = control ? control->widget() : nullptr;
        // Hosted widgets count only while their root is visible, and each label or button only
        // while visible under it and enabled.
        if (!root || !root->isVisible())
            return;
        auto check = [&](QWidget& widget, const QString& text) {
            if (text.isEmpty() || !widget.isVisibleTo(root) || !widget.isEnabled())
                return;
            QRectF frame(QPointF(widget.mapTo(root->parentWidget(), QPoint(0, 0))),
                         QSizeF(widget.size()));
            addIfLow(findings, text.toStdString(), frame, contrastIn(shot, scaled(frame)), minimum);
        };
        for (QLabel* label : root->findChildren<QLabel*>())
            check(*label, label->text());
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
            check(*button, button->text());
    });
    return findings;
}

}  // namespace ui
