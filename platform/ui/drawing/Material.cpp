#include "platform/ui/drawing/Material.hpp"

#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <cmath>

#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/detail/Blur.hpp"
#include "platform/ui/detail/Composition.hpp"

namespace ui {

namespace {

// The pixels drawn so far: the image the painter's engine draws into (the offscreen image of a
// snapshot, or the window's raster backing store), or none when it cannot be read back.
const QImage* drawnSoFar(QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    return static_cast<const QImage*>(device);
}

class MaterialNode : public Node {
  public:
    explicit MaterialNode(Material material) : material_(material) {}
    bool hitsContent(QPointF point) const override { return frame_.contains(point); }

    bool signDrawing(DrawingSignature& signature, QPainter& painter) override;

  protected:
    QSizeF sizeThatFits(const Proposal& p) override {
        return {p.width.value_or(defaultSide), p.height.value_or(defaultSide)};
    }

    void draw(QPainter& painter) override {
        if (frame_.isEmpty())
            return;
        painter.save();
        painter.setClipRect(frame_, Qt::IntersectClip);
        // A composed drawing is painted elsewhere than the window: the blur is of what was
        // behind in the window when the drawing was signed.
        const bool blurKept = composingDrawing() ? !keptBlur_.isNull() : keepBlurBehind(painter);
        if (blurKept) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(keptTarget_, keptBlur_);
        } else {
            painter.fillRect(frame_, material_.tint());
        }
        painter.restore();
    }

  private:
    static constexpr double defaultSide = 10;

    // Keeps the tinted blur of what is behind, made again only when that changed, and where it
    // is drawn. The tint is laid over the small blurred picture once, as it is made, and the two
    // are drawn as one: each large fill of Qt's raster engine is split across the threads of
    // Qt's pool while this thread waits for them, and on a busy machine the last of those
    // threads may be scheduled late. Tinting the blur is the same as tinting its enlargement,
    // since the smooth enlargement only averages neighbouring pixels. False when nothing could
    // be blurred.
    bool keepBlurBehind(QPainter& painter) {
        const QImage* drawn = drawnSoFar(painter);
        QTransform toDevice = painter.deviceTransform();
        double scale = std::abs(toDevice.m11());
        if (!drawn || scale <= 0 || !toDevice.isInvertible())
            return false;
        double sigma = material_.blurRadius() * scale;
        int margin = int(std::ceil(sigma * 3));
        QRect area = toDevice.mapRect(frame_)
                         .toAlignedRect()
                         .adjusted(-margin, -margin, margin, margin)
                         .intersected(drawn->rect());
        if (area.isEmpty())
            return false;
        const QColor tint = material_.tint();
        const QImage behind = pixelsIn(*drawn, area);
        const Digest digest = digestOf(behind);
        if (sigma != keptSigma_ || tint != keptTint_ || digest != keptDigest_) {
            keptBlur_ = blurred(behind, sigma);
            QPainter tinting(&keptBlur_);
            tinting.fillRect(keptBlur_.rect(), tint);
            keptSigma_ = sigma;
            keptTint_ = tint;
            keptDigest_ = digest;
        }
        keptTarget_ = toDevice.inverted().mapRect(QRectF(area));
        return true;
    }

    // The pixels of `area` where they are drawn, without copying them: copying a pane's backdrop
    // every frame into fresh memory cost more than blurring it.
    static QImage pixelsIn(const QImage& drawn, QRect area) {
        if (drawn.depth() % 8 != 0)
            return drawn.copy(area);
        const uchar* corner = drawn.constScanLine(area.top()) + area.left() * (drawn.depth() / 8);
        return QImage(corner, area.width(), area.height(), drawn.bytesPerLine(), drawn.format());
    }

    // What the pixels behind are known by, here and in other panes (a row made again has new
    // panes): their size and format, and two hashes of differing seeds of their lines.
    struct Digest {
        QSize size;
        QImage::Format format = QImage::Format_Invalid;
        std::size_t first = 0, second = 0;
        bool operator==(const Digest&) const = default;
    };
    static Digest digestOf(const QImage& behind) {
        Digest digest{behind.size(), behind.format(), 0x7a11, 0x3c0ffee};
        const auto lineBytes = std::size_t(behind.width()) * std::size_t(behind.depth()) / 8;
        for (int y = 0; y < behind.height(); ++y) {
            digest.first = qHashBits(behind.constScanLine(y), lineBytes, digest.first);
            digest.second = qHashBits(behind.constScanLine(y), lineBytes, digest.second);
        }
        return digest;
    }

    Material material_;
    // A scrolled material carries what is behind it along: the same pixels come back frame after
    // frame, and their blur is drawn again instead of made again.
    QImage keptBlur_;    // tinted
    QRectF keptTarget_;  // where it is drawn
    Digest keptDigest_;
    double keptSigma_ = 0;
    QColor keptTint_;
};

bool MaterialNode::signDrawing(DrawingSignature& signature, QPainter& painter) {
    if (!frame_.isEmpty() && !keepBlurBehind(painter))
        return false;
    signature.add(std::uint64_t(0x6d6174657269616c));  // "material"
    signature.add(frame_);
    signature.add(keptTarget_);
    // The blur is made from the pixels behind, the deviation and the tint alone.
    signature.add(std::uint64_t(keptDigest_.size.width()) << 32 |
                  std::uint64_t(keptDigest_.size.height()));
    signature.add(std::uint64_t(keptDigest_.format));
    signature.add(std::uint64_t(keptDigest_.first));
    signature.add(std::uint64_t(keptDigest_.second));
    signature.add(keptSigma_);
    signature.add(std::uint64_t(keptTint_.rgba64()));
    return true;
}

}  // namespace

Material Material::ultraThin() {
    return {12, 0.35, 0.45};
}
Material Material::thin() {
    return {14, 0.5, 0.6};
}
Material Material::regular() {
    return {16, 0.65, 0.72};
}
Material Material::thick() {
    return {18, 0.8, 0.85};
}

QColor Material::tint() const {
    bool dark = currentAppearance() == Appearance::dark;
    QColor color = dark ? QColor(28, 28, 30) : QColor(252, 252, 252);
    color.setAlphaF(float(dark ? darkAlpha_ : lightAlpha_));
    return color;
}

Material::operator Element() const {
    return Element(std::make_shared<MaterialNode>(*this));
}

}  // namespace ui
