/*
 * Builds Image elements, each wrapping an ImageNode; every modifier copies the node, changes the
 * copy and wraps it anew, so earlier Images stay as they were. The node takes its natural size
 * from the picture, or from the font for symbols, and answers size proposals through its
 * resizable, mode and ratio settings. It draws either the picture itself or, for templates, a
 * cached mask in the foreground colour rendered at device pixels.
 */
#include "platform/ui/drawing/Image.hpp"

#include <QPainter>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/drawing/Assets.hpp"

namespace ui {

Image::Image(const std::string& assetName)
    : Element(std::make_shared<ImageNode>(assetName, Assets::picture(assetName))) {}

Image Image::file(const std::string& path) {
    Image image;
    static_cast<Element&>(image) = Element(std::make_shared<ImageNode>(path, Assets::file(path)));
    return image;
}

Image Image::system(const std::string& symbolName) {
    Image image;
    auto node = std::make_shared<ImageNode>(symbolName, Assets::symbol(symbolName));
    // Symbols default to template drawing and font sizing; renderingTemplate or resizable can
    // override them later.
    node->asTemplate = true;
    node->sizedByFont = true;
    static_cast<Element&>(image) = Element(node);
    return image;
}

Image Image::fromQImage(const QImage& picture, const std::string& name) {
    Image image;
    static_cast<Element&>(image) =
        Element(std::make_shared<ImageNode>(name, Assets::image(picture)));
    return image;
}

Image Image::withChange(const std::function<void(ImageNode&)>& change) const {
    // Every Image made here wraps an ImageNode, which this cast relies on.
    auto* node = static_cast<ImageNode*>(this->node());
    auto copy = node->copy();
    change(*copy);
    Image image;
    static_cast<Element&>(image) = Element(copy);
    return image;
}

Image Image::resizable() const {
    return withChange([](ImageNode& n) { n.resizable = true; });
}
Image Image::scaledToFit() const {
    return aspectRatio(std::nullopt, ContentMode::fit);
}
Image Image::scaledToFill() const {
    return aspectRatio(std::nullopt, ContentMode::fill);
}
Image Image::aspectRatio(std::optional<double> ratio, ContentMode mode) const {
    return withChange([&](ImageNode& n) {
        n.mode = mode;
        n.ratio = ratio;
    });
}
Image Image::renderingTemplate(bool asTemplate) const {
    return withChange([&](ImageNode& n) { n.asTemplate = asTemplate; });
}

// --- node

std::shared_ptr<ImageNode> ImageNode::copy() const {
    // Copies every setting, so a modifier changes one property and keeps the rest.
    auto made = std::make_shared<ImageNode>(name_, picture_);
    made->resizable = resizable;
    made->mode = mode;
    made->ratio = ratio;
    made->asTemplate = asTemplate;
    made->sizedByFont = sizedByFont;
    made->accessibilityId = accessibilityId;
    return made;
}

QSizeF ImageNode::natural() const {
    if (!picture_)
        return {0, 0};
    QSizeF own = picture_->size();
    // Font sizing is skipped for a zero-height picture, avoiding a division by zero.
    if (!sizedByFont || own.height() <= 0)
        return own;
    // A symbol stands a little taller than the capital letters of its font.
    const double symbolToPoints = 1.2;
    double height = env_.font.points() * symbolToPoints;
    // With a 17-point font and a 20 × 10 symbol, the height is 20.4 and the width 40.8.
    return {height * own.width() / own.height(), height};
}

QSizeF ImageNode::sizeThatFits(const Proposal& p) {
    QSizeF own = natural();
    if (!resizable)
        return own;
    // Without a content mode, each proposed side is taken as is, and the natural side fills any
    // side left unset.
    if (!mode)
        return {p.width.value_or(own.width()), p.height.value_or(own.height())};
    // The ratio is width over height; a 200 × 100 picture gives 2, and a non-positive ratio falls
    // back to 1.
    double r = ratio.value_or(own.height() > 0 ? own.width() / own.height() : 1);
    if (r <= 0)
        r = 1;
    if (p.width && p.height) {
        double w = *p.width, h = *p.height;
        if (!std::isfinite(w) && !std::isfinite(h))
            return own;
        // For a proposal of 300 × 100 with r = 2, fit compares 150 with 100 and is bound by
        // height, giving 200 × 100; fill is bound by width, giving 300 × 150.
        bool widthBound = *mode == ContentMode::fit ? (w / r <= h) : (w / r >= h);
        // An infinite side cannot bound the size, so the finite one decides.
        if (!std::isfinite(w))
            widthBound = false;
        if (!std::isfinite(h))
            widthBound = true;
        return widthBound ? QSizeF(w, w / r) : QSizeF(h * r, h);
    }
    if (p.width)
        return std::isfinite(*p.width) ? QSizeF(*p.width, *p.width / r) : own;
    if (p.height)
        return std::isfinite(*p.height) ? QSizeF(*p.height * r, *p.height) : own;
    return own;
}

namespace {
// Template pictures are drawn as a mask in the foreground colour; tinted renders are cached.
QImage tinted(const Picture& picture, QSize pixels, QColor color, double ratio) {
    using Key = std::tuple<const Picture*, int, int, QRgb>;
    static std::map<Key, QImage> cache;
    // Renders are keyed by picture address, pixel size and colour, so a new tint or size renders
    // again.
    Key key{&picture, pixels.width(), pixels.height(), color.rgba()};
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        picture.draw(p, QRectF(QPointF(0, 0), QSizeF(pixels)));
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    // The ratio is set after the render, so drawing at frame_ maps these pixels onto points.
    image.setDevicePixelRatio(ratio);
    // Past 512 entries the whole cache is dropped rather than trimmed.
    if (cache.size() > 512)
        cache.clear();
    cache.emplace(key, image);
    return image;
}
}  // namespace

QColor ImageNode::foregroundColor() const {
    return env_.foreground ? env_.foreground->resolve() : Color::label().resolve();
}

void ImageNode::draw(QPainter& painter) {
    if (!picture_ || frame_.isEmpty())
        return;
    // An explicit renderingTemplate setting overrides the picture's own template flag.
    bool useTemplate = asTemplate.value_or(picture_->isTemplate);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (useTemplate) {
        double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // The mask is at least 1 × 1 pixel, even for a frame smaller than one device pixel.
        QSize pixels((frame_.size() * ratio).toSize().expandedTo(QSize(1, 1)));
        painter.drawImage(frame_, tinted(*picture_, pixels, foregroundColor(), ratio));
    } else {
        picture_->draw(painter, frame_);
    }
    painter.restore();
}

}  // namespace ui
