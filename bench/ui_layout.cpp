// View layer speed: one scroll frame (layout and paint of the rows on screen) of a long list of
// wrapped-text rows, a frame of a row dragged sideways, an animation frame, and text measurement
// through its cache.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QTextEdit>
#include <cstdlib>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/host/Host.hpp"
#include "platform/ui/core/Node.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// Row i has 6 + (i·7) mod 40 words, so 6 to 45, and word w is words[(i·31 + w·17) mod 12]. Row 0
// is "memo the window remember paper walk #0". The " #i" suffix keeps every row's text distinct.
std::string rowText(std::size_t i) {
    static const char* words[] = {"memo",  "walk",   "coffee", "remember", "call",   "the",
                                  "river", "garden", "paper",  "tomorrow", "window", "light"};
    std::string text;
    std::size_t length = 6 + (i * 7) % 40;
    for (std::size_t w = 0; w < length; ++w) {
        if (w)
            text += ' ';
        text += words[(i * 31 + w * 17) % 12];
    }
    return text + " #" + std::to_string(i);
}

// A scrolling list of rows built lazily by index from ids and texts, which the constructor fills
// once and nothing changes afterwards.
class LongList : public View {
  public:
    explicit LongList(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            ids.push_back("row-" + std::to_string(i));
            texts.push_back(rowText(i));
        }
    }
    Element body() override {
        // The reader's proxy is copied into the member proxy each time the body is evaluated, and
        // the benchmark scrolls through it.
        return ScrollReader([this](const ScrollProxy& p) {
            proxy = p;
            return ScrollView(LazyVStack(
                {.spacing = 0}, ids.size(), [this](std::size_t i) { return ids[i]; },
                [this](std::size_t i) {
                    // Each row: a 16-point spacer above, then a top-aligned line holding an 18 ×
                    // 10 dot in a 30-point-wide column, the padded text bubble stretched to full
                    // width and aligned to the leading edge, and a 16-point spacer after it.
                    return VStack(
                        {.spacing = 0},
                        {Spacer(16),
                         HStack({.alignment = Alignment::top, .spacing = 0},
                                {Circle()
                                     .fill(Color::rgb(74, 111, 165))
                                     .frame(18, 10)
                                     .frame(30, std::nullopt),
                                 Text(texts[i])
                                     .font(Font::custom("PingFang SC", 17))
                                     .padding(8)
                                     .background(RoundedRectangle(10, CornerStyle::continuous)
                                                     .fill(Color::rgb(243, 242, 238)))
                                     .frame(FrameLimits{.maxWidth = infinity,
                                                        .alignment = Alignment::leading}),
                                 Spacer(16)})});
                }));
        });
    }
    std::vector<std::string> ids;
    std::vector<std::string> texts;
    ScrollProxy proxy;
};

// Text antialiasing is on, so the timed paint includes antialiased glyphs.
void paint(Host& host, QImage& image) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (Node* tree : host.layerTrees())
        tree->paint(painter);
}

void BM_ScrollFrame(benchmark::State& state) {
    Host host;
    // The reference stays valid for the host's life; its proxy is used below to scroll.
    auto& list = host.emplaceRoot<LongList>(std::size_t(state.range(0)));
    host.update();
    QImage image(QSize(390 * 2, 844 * 2), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // Counts are reset after the first update, so only the scroll frames' text measurement is
    // counted.
    resetTextMeasureStats();
    double offset = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        offset += 37;  // a frame of a quick fling
        // Each frame moves 37 points further, so after 100 frames the offset is 3700 and new rows
        // keep entering the screen.
        list.proxy.setOffset(offset);
        host.update();
        paint(host, image);
        ++frames;
    }
    auto stats = textMeasureStats();
    // Measurements per frame and the share of lookups served by the cache. The max with 1 keeps
    // both divisions defined when there were no frames or no lookups.
    state.counters["measured_per_frame"] =
        double(stats.measured) / double(std::max<std::uint64_t>(frames, 1));
    state.counters["cache_hit_ratio"] =
        double(stats.cacheHits) /
        double(std::max<std::uint64_t>(stats.cacheHits + stats.measured, 1));
    foundation::MainQueue::discardAllForTests();
}
BENCHMARK(BM_ScrollFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same rows, each sliding sideways by its own drag, as swipe rows do.
class SwipeList : public View {
  public:
    // rows reuses LongList only for the ids and texts its constructor builds; its body is never
    // evaluated here.
    explicit SwipeList(std::size_t count) : rows(count) {}
    Element body() override {
        return ScrollView(LazyVStack(
            {.spacing = 0}, rows.ids.size(), [this](std::size_t i) { return rows.ids[i]; },
            [this](std::size_t i) {
                const std::string& id = rows.ids[i];
                // Only the row whose id was last dragged is shifted, by the current offset; every
                // other row stays at 0.
                double shift = id == moved ? *offset : 0.0;
                return Text(rows.texts[i])
                    .font(Font::custom("PingFang SC", 17))
                    .padding(8)
                    .background(RoundedRectangle(10, CornerStyle::continuous)
                                    .fill(Color::rgb(243, 242, 238)))
                    .frame(FrameLimits{.maxWidth = infinity, .alignment = Alignment::leading})
                    .padding(horizontalEdges, 16)
                    .padding(Edge::top, 16)
                    .offset(shift, 0)
                    .contentShape(Rectangle())
                    .gesture(DragGesture{.minimumDistance = 0,
                                         .horizontalOnly = true,
                                         .onChanged = [this, id](const DragValue& v) {
                                             // The drag records which row it moved and its
                                             // horizontal translation, which the row builder above
                                             // reads.
                                             moved = id;
                                             offset = v.translation.width();
                                         }});
            }));
    }
    LongList rows;
    // Empty until a drag or the benchmark names a row.
    std::string moved;
    State<double> offset{0};
};

void BM_SwipeRowDragFrame(benchmark::State& state) {
    Host host;
    host.emplaceRoot<SwipeList>(10000);
    host.update();
    QImage image(QSize(390 * 2, 844 * 2), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // The pointer goes down once before the loop, so every timed frame is a move of the same drag.
    QPointF start(200, 300);
    host.pointerDown(start);
    int step = 0;
    for (auto _ : state) {
        double x = -20.0 - double(step++ % 200);  // the finger going left, then again
        // x runs from -20 down to -219, and step 200 gives -20 again; y stays one point below the
        // start.
        host.pointerMove(start + QPointF(x, 1));
        host.update();
        paint(host, image);
    }
    // The drag is ended and the queue emptied, so later benchmarks begin without a pressed pointer
    // or queued work.
    host.pointerUp(start);
    foundation::MainQueue::discardAllForTests();
}
BENCHMARK(BM_SwipeRowDragFrame)->Unit(benchmark::kMillisecond);

// One frame of a row sliding open (a 0.5 s ease-out) on the main queue's clock: the frame
// timer's layout and the paint of the window.
void BM_AnimationFrame(benchmark::State& state) {
    // On the manual clock, time moves only by Clock::advance, so each iteration is exactly one
    // sixtieth of a second.
    foundation::Clock::useManual(1714996800.0);
    Host host;
    auto& list = host.emplaceRoot<SwipeList>(10000);
    // Row 3 is the one the animated offset moves.
    list.moved = list.rows.ids[3];
    host.update();
    QImage image(QSize(390 * 2, 844 * 2), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    bool open = false;
    for (auto _ : state) {
        // When the main queue reports a negative time to its next due item, the direction flips
        // and a new 0.5 s ease-out starts, to -240 or back to 0. This is done untimed. At 60
        // frames a second, one slide spans about 30 timed frames.
        if (foundation::MainQueue::secondsUntilNextDue() < 0) {
            state.PauseTiming();
            open = !open;
            withAnimation(Animation::easeOut(0.5), [&] { list.offset = open ? -240.0 : 0.0; });
            host.update();
            state.ResumeTiming();
        }
        foundation::Clock::advance(1.0 / 60);
        foundation::MainQueue::runPending();
        paint(host, image);
    }
    foundation::MainQueue::discardAllForTests();
    // Returns the shared clock to system time so later benchmarks do not stay on the manual one.
    foundation::Clock::useSystem();
}
BENCHMARK(BM_AnimationFrame)->Unit(benchmark::kMillisecond);

void BM_RebuildAndLayout(benchmark::State& state) {
    Host host;
    host.emplaceRoot<LongList>(10000);
    host.update();
    for (auto _ : state) {
        // Each iteration calls invalidate before update; nothing is painted, so only rebuild and
        // layout are timed.
        invalidate();
        host.update();
    }
    foundation::MainQueue::discardAllForTests();
}
BENCHMARK(BM_RebuildAndLayout)->Unit(benchmark::kMillisecond);

void BM_TextMeasureCacheHit(benchmark::State& state) {
    Font font = Font::custom("PingFang SC", 17);
    std::string text = rowText(12345);
    // This first call fills the cache, so every timed call looks up the same text, font and
    // 320-point width.
    measureText(text, font, 320);
    for (auto _ : state)
        benchmark::DoNotOptimize(measureText(text, font, 320));
}
BENCHMARK(BM_TextMeasureCacheHit);

void BM_TextMeasureMiss(benchmark::State& state) {
    Font font = Font::custom("PingFang SC", 17);
    std::size_t i = 0;
    // Each i gives a different text plus "!", so every timed call measures a string this benchmark
    // has not measured before, including the cost of building it.
    for (auto _ : state)
        benchmark::DoNotOptimize(measureText(rowText(i++) + "!", font, 320));
}
BENCHMARK(BM_TextMeasureMiss);

// The minimum-width probe of stacks (a proposal of 0) on a long memo.
void BM_TextMeasureNarrowProbe(benchmark::State& state) {
    Font font = Font::custom("PingFang SC", 17);
    std::string text;
    // Twenty row texts joined by spaces make one long memo.
    for (int i = 0; i < 20; ++i)
        text += rowText(std::size_t(i)) + " ";
    std::size_t n = 0;
    // A different number is appended each round, so the width-0 probe never gets the same string
    // twice.
    for (auto _ : state)
        benchmark::DoNotOptimize(measureText(text + std::to_string(n++), font, 0.0));
}
BENCHMARK(BM_TextMeasureNarrowProbe);

// A memo without a single space (a pasted hash, a base64 blob): measured afresh each time, as
// when it first scrolls into view, at the text width of a bubble.
std::string unbreakableText(std::size_t bytes) {
    // Letters follow 'a' + (i·7) mod 26. Since 7 and 26 share no factor, each 26 bytes use all 26
    // letters once (a, h, o, v, c, …), and no space appears.
    std::string text;
    text.reserve(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        text += char('a' + (i * 7) % 26);
    return text;
}

void BM_UnbreakableTextMeasure(benchmark::State& state) {
    Font font = Font::custom("PingFang SC", 17);
    std::string text = unbreakableText(std::size_t(state.range(0)));
    resetTextMeasureStats();
    for (auto _ : state) {
        // The cache is emptied each round, so textHeight measures afresh at 220 points.
        clearTextMeasureCache();
        benchmark::DoNotOptimize(textHeight(text, font, 220));
    }
    auto stats = textMeasureStats();
    // Text units laid out and lines built, averaged per iteration.
    state.counters["units_laid_out"] = double(stats.unitsLaidOut) / double(state.iterations());
    state.counters["lines"] = double(stats.linesBuilt) / double(state.iterations());
}
// 80 KiB, 1 MiB and 5 MiB of text.
BENCHMARK(BM_UnbreakableTextMeasure)
    ->Arg(80 << 10)
    ->Arg(1 << 20)
    ->Arg(5 << 20)
    ->Unit(benchmark::kMillisecond);

class LongMemo : public View {
  public:
    explicit LongMemo(std::string text) : text_(std::move(text)) {}
    // The memo is one text in a scroll view, held to at most 290 points wide.
    Element body() override {
        return ScrollView(
            VStack({Text(text_)
                        .font(Font::custom("PingFang SC", 17))
                        .frame(FrameLimits{.maxWidth = 290, .alignment = Alignment::leading})}));
    }

  private:
    std::string text_;
};

// A whole frame with the long memo on screen: evaluation, layout (measured afresh) and paint.
void BM_UnbreakableTextFrame(benchmark::State& state) {
    Host host;
    host.emplaceRoot<LongMemo>(unbreakableText(std::size_t(state.range(0))));
    QImage image(QSize(390 * 2, 844 * 2), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        // Both the measurement cache and the view tree are reset, so each frame evaluates,
        // measures and paints the memo from scratch.
        clearTextMeasureCache();
        invalidate();
        host.update();
        paint(host, image);
    }
    foundation::MainQueue::discardAllForTests();
}
BENCHMARK(BM_UnbreakableTextFrame)
    ->Arg(80 << 10)
    ->Arg(1 << 20)
    ->Arg(5 << 20)
    ->Unit(benchmark::kMillisecond);

// A 300 × 160 editor bound to the text state, which starts empty.
class EditorScreen : public View {
  public:
    Element body() override {
        return TextEditor({.text = text.binding(), .font = Font::custom("PingFang SC", 17)})
            .frame(300, 160);
    }
    State<std::string> text{""};
};

// The composer's hosted editor, shown, with `pasted` pasted into it and laid out.
struct PastedEditor {
    // Shows the host's surface, takes the first QTextEdit below it (null if there is none) and
    // puts the text on the clipboard for paste.
    explicit PastedEditor(const std::string& pasted) {
        host.emplaceRoot<EditorScreen>();
        host.update();
        host.surface()->show();
        editor = host.surface()->findChild<QTextEdit*>();
        QApplication::clipboard()->setText(QString::fromStdString(pasted));
    }
    void paste() {
        editor->paste();
        editor->document()->size();  // lays the whole document out
    }
    Host host;
    // Not owned: it points into the host's surface and is usable only while host lives.
    QTextEdit* editor = nullptr;
};

void BM_EditorPasteUnbreakableText(benchmark::State& state) {
    std::string pasted = unbreakableText(std::size_t(state.range(0)));
    for (auto _ : state) {
        // Building and tearing down the editor stay outside the timing, so each round times only a
        // paste into an empty editor and its layout.
        state.PauseTiming();
        auto screen = std::make_unique<PastedEditor>(pasted);
        state.ResumeTiming();
        screen->paste();
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
    foundation::MainQueue::discardAllForTests();
}
BENCHMARK(BM_EditorPasteUnbreakableText)
    ->Arg(80 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// One keystroke at the end of a pasted text: the editor lays its paragraph out again.
void BM_EditorTypeAfterUnbreakableText(benchmark::State& state) {
    PastedEditor screen(unbreakableText(std::size_t(state.range(0))));
    screen.paste();
    // The cursor goes to the end once. Each insert leaves it after the new x, so every round types
    // at the end of a text one byte longer than before.
    screen.editor->moveCursor(QTextCursor::End);
    for (auto _ : state) {
        screen.editor->insertPlainText("x");
        // size() makes the document lay itself out again after each keystroke.
        screen.editor->document()->size();
    }
    foundation::MainQueue::discardAllForTests();
}
BENCHMARK(BM_EditorTypeAfterUnbreakableText)
    ->Arg(80 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Keeps a platform already set in the environment; otherwise Qt runs offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The QApplication exists before any benchmark builds widgets, fonts or uses the clipboard.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
