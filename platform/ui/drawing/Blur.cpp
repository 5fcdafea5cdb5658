// The blur modifier and the blur that materials use: three box blurs in a row come within a few
// percent of a Gaussian and cost the same whatever the radius.

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/detail/Blur.hpp"

namespace ui {

namespace {

// Box widths whose three passes give the variance of a Gaussian of `sigma`.
std::array<int, 3> boxRadii(double sigma) {
    const int passes = 3;
    double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    int upper = lower + 2;
    double mIdeal =
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) /
        (-4.0 * lower - 4);
    int m = int(std::lround(mIdeal));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i)
        radii[i] = ((i < m ? lower : upper) - 1) / 2;
    return radii;
}

// One box pass along a line of `count` pixels spaced `stride` apart, edges repeated. The window's
// channel sums slide along the line; dividing by the width is a fixed-point multiplication.
void boxLine(QRgb* line, int count, int stride, int radius, std::vector<QRgb>& padded) {
    if (radius <= 0 || count <= 1)
        return;
    const int width = 2 * radius + 1;
    padded.resize(std::size_t(count + width));
    for (int i = 0; i < radius; ++i)
        padded[i] = line[0];
    for (int i = 0; i < count; ++i)
        padded[radius + i] = line[i * stride];
    for (int i = radius + count; i < count + width; ++i)
        padded[i] = line[(count - 1) * stride];
    const std::uint64_t reciprocal = (std::uint64_t(1) << 32) / std::uint64_t(width);
    const std::uint64_t half = std::uint64_t(1) << 31;
    std::uint32_t a = 0, r = 0, g = 0, b = 0;
    for (int i = 0; i < width; ++i) {
        QRgb p = padded[i];
        a += p >> 24;
        r += (p >> 16) & 0xff;
        g += (p >> 8) & 0xff;
        b += p & 0xff;
    }
    auto average = [&](std::uint32_t sum) {
        return std::uint32_t((sum * reciprocal + half) >> 32);
    };
    for (int i = 0; i < count; ++i) {
        line[i * stride] = (average(a) << 24) | (average(r) << 16) | (average(g) << 8) | average(b);
        QRgb in = padded[i + width], out = padded[i];
        a += (in >> 24) - (out >> 24);
        r += ((in >> 16) & 0xff) - ((out >> 16) & 0xff);
        g += ((in >> 8) & 0xff) - ((out >> 8) & 0xff);
        b += (in & 0xff) - (out & 0xff);
    }
}

}  // namespace

// A blur follows, so nothing finer than a plain average is needed, and it costs one read of each
// pixel. Two channels share each 32-bit sum, 16 bits apiece: a block of up to 16 × 16 pixels of
// 255 adds up to 65,280, so neither spills into the other.
QImage boxDownscaled(const QImage& source, int step) {
    step = std::clamp(step, 1, kLargestDownscaleStep);
    const QImage image = source.format() == QImage::Format_ARGB32_Premultiplied
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width(), height = image.height();
    QImage smaller((width + step - 1) / step, (height + step - 1) / step,
                   QImage::Format_ARGB32_Premultiplied);
    const int columns = smaller.width();
    // Per column: red and blue, then alpha and green.
    std::vector<std::uint32_t> sums(std::size_t(columns) * 2);
    for (int row = 0; row < smaller.height(); ++row) {
        std::fill(sums.begin(), sums.end(), 0);
        const int top = row * step, rows = std::min(step, height - top);
        for (int y = top; y < top + rows; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int column = 0, x = 0; column < columns; ++column) {
                const int end = std::min(x + step, width);
                std::uint32_t redBlue = 0, alphaGreen = 0;
                for (; x < end; ++x) {
                    redBlue += line[x] & 0x00ff00ff;
                    alphaGreen += (line[x] >> 8) & 0x00ff00ff;
                }
                sums[std::size_t(column) * 2] += redBlue;
                sums[std::size_t(column) * 2 + 1] += alphaGreen;
            }
        }
        auto* out = reinterpret_cast<QRgb*>(smaller.scanLine(row));
        for (int column = 0; column < columns; ++column) {
            const std::uint32_t count = std::uint32_t(rows * std::min(step, width - column * step));
            auto mean = [count](std::uint32_t sum) { return (sum + count / 2) / count; };
            const std::uint32_t redBlue = sums[std::size_t(column) * 2];
            const std::uint32_t alphaGreen = sums[std::size_t(column) * 2 + 1];
            out[column] = (mean(alphaGreen >> 16) << 24) | (mean(redBlue >> 16) << 16) |
                          (mean(alphaGreen & 0xffff) << 8) | mean(redBlue & 0xffff);
        }
    }
    return smaller;
}

void gaussianBlur(QImage& image, double sigma) {
    if (image.isNull() || !(sigma > 0.0))
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width(), height = image.height();
    const int stride = int(image.bytesPerLine() / sizeof(QRgb));
    auto* pixels = reinterpret_cast<QRgb*>(image.bits());
    std::vector<QRgb> scratch;
    for (int radius : boxRadii(sigma)) {
        for (int y = 0; y < height; ++y)
            boxLine(pixels + y * stride, width, 1, radius, scratch);
        for (int x = 0; x < width; ++x)
            boxLine(pixels + x, height, stride, radius, scratch);
    }
}

QImage blurred(QImage image, double sigma) {
    // Beyond about three pixels of deviation, a quarter of the pixels per halving looks the same.
    const double pixelsPerStep = 3, largestStep = 8;
    double step = std::clamp(std::floor(sigma / pixelsPerStep), 1.0, largestStep);
    if (step > 1 && !image.isNull())
        image = boxDownscaled(image, int(step));
    gaussianBlur(image, sigma / step);
    return image;
}

namespace {

class BlurNode : public PassNode {
  public:
    BlurNode(std::shared_ptr<Node> child, double radius, bool opaque)
        : PassNode(std::move(child)), radius_(radius), opaque_(opaque) {}

  protected:
    void draw(QPainter& painter) override {
        double scale = std::abs(painter.deviceTransform().m11());
        if (!(radius_ > 0) || scale <= 0) {
            child().paint(painter);
            return;
        }
        double margin = opaque_ ? 0 : std::ceil(radius_ * 3) + 1;
        QRectF area = frame_.adjusted(-margin, -margin, margin, margin);
        QSize pixels = (area.size() * scale).toSize();
        const int limit = 4096;
        if (pixels.isEmpty() || pixels.width() > limit || pixels.height() > limit) {
            child().paint(painter);
            return;
        }
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter offscreen(&image);
            offscreen.setRenderHints(painter.renderHints());
            offscreen.scale(scale, scale);
            offscreen.translate(-area.topLeft());
            child().paint(offscreen);
        }
        image = blurred(std::move(image), radius_ * scale);
        // Opaque: no margin, so the blurred image covers the frame exactly with its edges repeated.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(area, image);
        painter.restore();
    }

  private:
    double radius_;
    bool opaque_;
};

}  // namespace

Element Element::blur(double radius, bool opaque) const {
    auto node = shared() ? shared() : std::shared_ptr<Node>(std::make_shared<EmptyNode>());
    return Element(std::make_shared<BlurNode>(node, radius, opaque));
}

}  // namespace ui
