// The blur modifier and the blur that materials use: three box blurs in a row come within a few
// percent of a Gaussian and cost the same whatever the radius.

#include <QPainter>
#include <array>
#include <cmath>
#include <vector>

#include "platform/ui/detail/Blur.hpp"
#include "platform/ui/detail/Nodes.hpp"

namespace ui {

namespace {

// Box widths whose three passes give the variance of a Gaussian of `sigma`.
std::array<int, 3> boxRadii(double sigma) {
    // Box widths whose variance together matches sigma². For sigma = 2 the ideal width is √17 ≈
    // 4.12, so the lower odd width is 3 and the upper is 5. m = 1.5 rounds to 2, and the radii
    // come out as {1, 1, 2}. For sigma = 0.5 all three radii are 0, so the blur leaves the image
    // unchanged.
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

// One box pass along a line of `count` pixels spaced `stride` apart, edges repeated.
void boxLine(QRgb* line, int count, int stride, int radius, std::vector<QRgb>& scratch) {
    if (radius <= 0 || count <= 1)
        return;
    // The line is copied first so that the reads keep seeing original pixels while results are
    // written back in place. Indexes past either end clamp to the edge pixel.
    scratch.resize(count);
    for (int i = 0; i < count; ++i)
        scratch[i] = line[i * stride];
    auto at = [&](int i) { return scratch[std::clamp(i, 0, count - 1)]; };
    int width = 2 * radius + 1;
    long sums[4] = {0, 0, 0, 0};
    auto add = [&](QRgb p, int sign) {
        sums[0] += sign * long(qAlpha(p));
        sums[1] += sign * long(qRed(p));
        sums[2] += sign * long(qGreen(p));
        sums[3] += sign * long(qBlue(p));
    };
    // The window for pixel 0 is filled first. After each write it slides by one, adding the pixel
    // that enters and removing the one that leaves. Adding width / 2 rounds each channel average
    // to the nearest value.
    for (int i = -radius; i <= radius; ++i)
        add(at(i), 1);
    for (int i = 0; i < count; ++i) {
        auto value = [&](int k) { return int((sums[k] + width / 2) / width); };
        line[i * stride] = qRgba(value(1), value(2), value(3), value(0));
        add(at(i + radius + 1), 1);
        add(at(i - radius), -1);
    }
}

}  // namespace

void gaussianBlur(QImage& image, double sigma) {
    // A NaN or non-positive sigma is rejected too, because the test is written as !(sigma > 0).
    if (image.isNull() || !(sigma > 0.0))
        return;
    // Premultiplied pixels let each channel, alpha included, be averaged on its own without dark
    // fringes.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width(), height = image.height();
    // The stride counts pixels and includes any padding at the end of a row, so rows and columns
    // are addressed correctly.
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

namespace {

class BlurNode : public PassNode {
  public:
    BlurNode(std::shared_ptr<Node> child, double radius, bool opaque)
        : PassNode(std::move(child)), radius_(radius), opaque_(opaque) {}

  protected:
    void draw(QPainter& painter) override {
        // The scale comes from the device transform, so the blur works in device pixels.
        double scale = std::abs(painter.deviceTransform().m11());
        if (!(radius_ > 0) || scale <= 0) {
            child().paint(painter);
            return;
        }
        // A margin of three radii plus one leaves room for blurred content that spreads past the
        // frame.
        double margin = opaque_ ? 0 : std::ceil(radius_ * 3) + 1;
        QRectF area = frame_.adjusted(-margin, -margin, margin, margin);
        QSize pixels = (area.size() * scale).toSize();
        // Images that are empty or larger than 4096 pixels on a side are not blurred. The child is
        // painted sharp instead.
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
        gaussianBlur(image, radius_ * scale);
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
    // An empty element blurs an EmptyNode, so the result is always a valid node.
    auto node = shared() ? shared() : std::shared_ptr<Node>(std::make_shared<EmptyNode>());
    return Element(std::make_shared<BlurNode>(node, radius, opaque));
}

}  // namespace ui
