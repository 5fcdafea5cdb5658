// View layer speed of frosted drawing: painting a photo cell of 200 × 200 points over a
// material (blur of what is behind), the caption's small blur, and a row of three such cells, at
// the phone's two pixels per point.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/host/Host.hpp"
#include "platform/ui/core/Node.hpp"
#include "platform/ui/detail/Blur.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// Sixteen vertical stripes, each 40 pixels wide, cover the 640 × 480 image. Hue steps by 22 and
// value by 10 per stripe, so stripe 0 is hue 0 at value 90 and stripe 15 is hue 330 at value 240.
QImage picture() {
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter p(&image);
    for (int i = 0; i < 16; ++i)
        p.fillRect(i * 40, 0, 40, 480, QColor::fromHsv(i * 22, 180, 90 + i * 10));
    p.end();
    return image;
}

// Three layers aligned to the bottom. The photo fills 200 × 200 with corner radius 15. The whole
// photo is fitted inside it over an ultra-thin material with radius 10. A 200 × 30 caption sits on
// a rounded-bottom translucent background that carries the 0.5 blur and 0.7 opacity.
Element cell(const QImage& image) {
    return ZStack(
        Alignment::bottom,
        {Image::fromQImage(image).resizable().scaledToFill().frame(200, 200).clipShape(
             RoundedRectangle(15)),
         Image::fromQImage(image)
             .resizable()
             .scaledToFit()
             .frame(200, 200)
             .background(Material::ultraThin())
             .clipShape(RoundedRectangle(10)),
         Text("caption").frame(200, 30).background(RoundedCornerShape(0, 0, 10, 10)
                                                       .fill(Color::rgb(255, 255, 255, 0.6))
                                                       .blur(0.5)
                                                       .opacity(0.7))});
}

// Clears to white on each call so every frame paints the same amount, then paints the host's layer
// trees in the order it returns them.
void paint(Host& host, QImage& target) {
    target.fill(Qt::white);
    QPainter painter(&target);
    for (Node* tree : host.layerTrees())
        tree->paint(painter);
}

void paintCells(benchmark::State& state, int count) {
    QImage image = picture();
    Host host(QSizeF(390, 844), EdgeInsets{});
    class Cells : public View {
      public:
        Cells(QImage image, int count) : image_(std::move(image)), count_(count) {}
        Element body() override {
            std::vector<Element> cells;
            for (int i = 0; i < count_; ++i)
                cells.push_back(cell(image_));
            return HStack({.spacing = 1}, cells).layoutDirection(LayoutDirection::rightToLeft);
        }

      private:
        QImage image_;
        int count_;
    };
    host.emplaceRoot<Cells>(image, count);
    // Layout happens once here; the timed loop only paints.
    host.update();
    // 780 × 1688 pixels with a ratio of 2, so the 390 × 844 point window paints at two pixels per
    // point.
    QImage target(QSize(390 * 2, 844 * 2), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2);
    for (auto _ : state)
        paint(host, target);
    // Drops work left on the main queue so the next benchmark starts with it empty.
    foundation::MainQueue::discardAllForTests();
}

void BM_PaintPhotoCell(benchmark::State& state) {
    paintCells(state, 1);
}
BENCHMARK(BM_PaintPhotoCell)->Unit(benchmark::kMillisecond);

void BM_PaintRowOfThreePhotoCells(benchmark::State& state) {
    paintCells(state, 3);
}
BENCHMARK(BM_PaintRowOfThreePhotoCells)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The blur alone: a caption (sigma 1 pixel) and a material after its reduction (sigma 3), and a
// whole cell's area at full resolution for comparison.
void BM_GaussianBlur(benchmark::State& state) {
    QImage image(int(state.range(0)), int(state.range(1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    for (auto _ : state) {
        // The blur works on a fresh copy each round so it never runs on an already blurred image;
        // the copy's cost is timed with it.
        QImage copy = image.copy();
        ui::gaussianBlur(copy, double(state.range(2)));
    }
}
BENCHMARK(BM_GaussianBlur)->Args({412, 72, 1})->Args({68, 68, 3})->Args({544, 544, 24});

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment; otherwise Qt runs
    // offscreen with no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
