#pragma once
// Checks of how a screen's labels read, for tests that go through every screen: texts of one
// word broken over lines, texts cut off with "…", labels of hosted Qt widgets given less room
// than their text needs, and texts whose colour stands out too little from what they are drawn
// on. Only the top layer is looked at (what covers it is what the user sees).

#include <QColor>
#include <QRectF>
#include <functional>
#include <string>
#include <vector>

namespace ui {

class TestHost;

struct LabelFinding {
    std::string text;
    std::string problem;
    QRectF frame;
};

struct LabelSweepOptions {
    // Whether a text may be cut off with "…": the screens that ask for it say which. `ids` are
    // the accessibility identifiers around the text, innermost first.
    std::function<bool(const std::string& text, const std::vector<std::string>& ids)> mayElide{};
};

// One-word texts shown on more than one line, texts cut off that may not be, and hosted labels
// and buttons narrower than their text.
std::vector<LabelFinding> wrappedOrCutLabels(const TestHost& host,
                                             const LabelSweepOptions& options = {});

// Texts (of enabled controls) whose drawn colour has less than `minimum` : 1 contrast with the
// colour around them, as drawn in a snapshot.
std::vector<LabelFinding> lowContrastTexts(const TestHost& host, double minimum = 4.5);

// How far the strongest colour drawn in `area` (a picture, a glyph) stands out from the colour
// that covers most of it, as drawn in a snapshot (1 to 21).
double drawnContrast(const TestHost& host, const QRectF& area);

// The contrast ratio of two opaque colours (1 to 21).
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace ui
