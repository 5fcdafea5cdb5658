#include "platform/ui/detail/Composition.hpp"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/foundation/Memory.hpp"
#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/detail/DevicePixels.hpp"
#include "platform/ui/drawing/Assets.hpp"

namespace ui {

namespace {

thread_local int composingDepth = 0;

// What each kind of node writes first, so that the parts of a signature cannot be mistaken
// for one another.
enum class SignedKind : std::uint64_t { composition = 1, clip, picture, noPicture, material };

// Larger drawings are left to the painter: a picture of them would take much of the budget.
constexpr int kLargestComposedSide = 2048;

// The lines an outline crosses other than upright, where a line of a clipped blend falls into
// many pieces (each pixel the edge partly covers is one); elsewhere a line of a convex outline
// has at most three. Bands are as tall as keeps a band's pieces below Qt's split.
class CurvedLines {
  public:
    explicit CurvedLines(const QPainterPath& outline) {
        QPointF at, start;
        for (int i = 0; i < outline.elementCount(); ++i) {
            const QPainterPath::Element element = outline.elementAt(i);
            if (element.isMoveTo()) {
                addSlanted(at, start);
                at = start = element;
            } else if (element.isLineTo()) {
                addSlanted(at, element);
                at = element;
            } else if (element.isCurveTo() && i + 2 < outline.elementCount()) {
                const QPointF end = outline.elementAt(i + 2);
                addRange(std::min({at.y(), element.y, outline.elementAt(i + 1).y, end.y()}),
                         std::max({at.y(), element.y, outline.elementAt(i + 1).y, end.y()}));
                at = end;
                i += 2;
            }
        }
        addSlanted(at, start);
    }

    int bandLinesFrom(int top) const {
        const int straightBand = 30, curvedBand = 16;
        for (const auto& [low, high] : ranges_)
            if (low < top + straightBand && high >= top)
                return curvedBand;
        return straightBand;
    }

  private:
    void addSlanted(QPointF from, QPointF to) {
        if (from.x() != to.x())
            addRange(std::min(from.y(), to.y()), std::max(from.y(), to.y()));
    }
    void addRange(double low, double high) {
        ranges_.emplace_back(int(std::floor(low)) - 1, int(std::ceil(high)) + 1);
    }
    std::vector<std::pair<int, int>> ranges_;
};

}  // namespace

// --- signature

void DrawingSignature::append(const void* data, std::size_t size) {
    bytes_.append(static_cast<const char*>(data), size);
}

void DrawingSignature::add(std::uint64_t value) {
    append(&value, sizeof value);
}

void DrawingSignature::add(double value) {
    append(&value, sizeof value);
}

void DrawingSignature::addLength(double length) {
    add(std::uint64_t(std::llround(length * kStepsPerPoint)));
}

void DrawingSignature::add(const QRectF& rect) {
    addLength(rect.x() - origin_.x());
    addLength(rect.y() - origin_.y());
    addLength(rect.width());
    addLength(rect.height());
}

void DrawingSignature::add(const QPainterPath& path) {
    add(std::uint64_t(path.fillRule()));
    add(std::uint64_t(path.elementCount()));
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        add(std::uint64_t(element.type));
        addLength(element.x - origin_.x());
        addLength(element.y - origin_.y());
    }
}

// --- cache

CompositionCache& CompositionCache::shared() {
    static CompositionCache instance;
    return instance;
}

void CompositionCache::setBudget(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    budget_ = bytes;
    dropBeyondBudget();
}

std::size_t CompositionCache::budget() const {
    std::lock_guard lock(mutex_);
    return budget_;
}

QImage CompositionCache::find(const std::string& signature) {
    std::lock_guard lock(mutex_);
    auto found = bySignature_.find(signature);
    if (found == bySignature_.end())
        return {};
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->picture;
}

void CompositionCache::keep(const std::string& signature, const QImage& picture) {
    std::lock_guard lock(mutex_);
    auto found = bySignature_.find(signature);
    if (found != bySignature_.end()) {
        bytes_ -= std::size_t(found->second->picture.sizeInBytes());
        entries_.erase(found->second);
        bySignature_.erase(found);
    }
    entries_.push_front({signature, picture});
    bySignature_.emplace(signature, entries_.begin());
    bytes_ += std::size_t(picture.sizeInBytes());
    dropBeyondBudget();
}

void CompositionCache::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    bySignature_.clear();
    bytes_ = 0;
}

std::size_t CompositionCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::size_t CompositionCache::count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void CompositionCache::dropBeyondBudget() {
    while (bytes_ > budget_ && !entries_.empty()) {
        bytes_ -= std::size_t(entries_.back().picture.sizeInBytes());
        bySignature_.erase(entries_.back().signature);
        entries_.pop_back();
    }
}

bool composingDrawing() {
    return composingDepth > 0;
}

// --- what nodes draw

bool Node::signDrawing(DrawingSignature&, QPainter&) {
    return false;
}

bool Node::signChildren(DrawingSignature& signature, QPainter& painter) {
    for (Node* child : drawOrder())
        if (!child->signDrawing(signature, painter))
            return false;
    return true;
}

bool ImageNode::signDrawing(DrawingSignature& signature, QPainter& painter) {
    if (!picture_ || frame_.isEmpty()) {
        signature.add(std::uint64_t(SignedKind::noPicture));
        return true;
    }
    signature.add(std::uint64_t(SignedKind::picture));
    signature.add(picture_->contentKey());
    signature.add(frame_);
    // A template is drawn in the foreground colour, from a render at the window's density.
    if (asTemplate.value_or(picture_->isTemplate)) {
        signature.add(std::uint64_t(foregroundColor().rgba64()));
        signature.add(painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    }
    return true;
}

bool DrawNode::signDrawing(DrawingSignature& signature, QPainter& painter) {
    if (shadowColor || shownRotation_ != 0 || shownOpacity_ != 1)
        return false;
    if (clip) {
        signature.add(std::uint64_t(SignedKind::clip));
        signature.add(clipPath());
    }
    return child().signDrawing(signature, painter);
}

// --- composing

bool DrawNode::composable(const QPainter& painter) const {
    const QTransform& toDevice = painter.deviceTransform();
    const QPaintEngine* engine = painter.paintEngine();
    return clip && !composingDrawing() && CompositionCache::shared().budget() > 0 && engine &&
           engine->type() == QPaintEngine::Raster && painter.opacity() == 1 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 &&
           toDevice.m11() == toDevice.m22();
}

// The drawing in a picture of `pixels` whose corner is at `origin` on the painter's device.
// Each pass draws a band too short for Qt to split the blend across its threads (it splits a
// blend of 96 pieces of lines or more); the bands meet without overlapping, so each pixel is
// drawn once, as it would have been in one pass.
QImage DrawNode::compose(const QPainter& painter, const QTransform& toDevice, QPoint origin,
                         QSize pixels) {
    QImage composed(pixels, QImage::Format_ARGB32_Premultiplied);
    // Composed pictures are kept, so while the cache grows each one is fresh memory: backed in
    // one request, not faulted page by page by the fill below.
    foundation::makeResident(composed.bits(), std::size_t(composed.sizeInBytes()));
    // Drawing that depends on the density (template pictures) sees the window's.
    composed.setDevicePixelRatio(painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    composed.fill(Qt::transparent);
    QPainter offscreen(&composed);
    offscreen.setRenderHints(painter.renderHints());
    const QTransform wanted = toDevice * QTransform::fromTranslate(-origin.x(), -origin.y());
    const CurvedLines curved(wanted.map(clipPath()));
    // The outline becomes the clip once, and each band narrows that clip to its own lines:
    // clipping every band to the outline would trace the whole outline again for each band.
    // Composable drawings have no shadow, turn or fading, so the clip is all that the clipped
    // drawing adds to its child.
    placeOnDevice(offscreen, wanted);
    clipToOutline(offscreen);
    ++composingDepth;
    for (int top = 0; top < pixels.height();) {
        const int lines = curved.bandLinesFrom(top);
        offscreen.save();
        placeOnDevice(offscreen, QTransform());
        offscreen.setClipRect(QRect(0, top, pixels.width(), lines), Qt::IntersectClip);
        placeOnDevice(offscreen, wanted);
        child().paint(offscreen);
        offscreen.restore();
        top += lines;
    }
    --composingDepth;
    offscreen.end();
    composed.setDevicePixelRatio(1);
    return composed;
}

bool DrawNode::drawComposed(QPainter& painter) {
    if (!composable(painter))
        return false;
    const QTransform toDevice = painter.deviceTransform();
    const QRectF onDevice = toDevice.mapRect(clipPath().boundingRect());
    const QPoint origin(int(std::floor(onDevice.left())), int(std::floor(onDevice.top())));
    const QSize pixels(int(std::ceil(onDevice.right())) - origin.x(),
                       int(std::ceil(onDevice.bottom())) - origin.y());
    if (pixels.isEmpty() || pixels.width() > kLargestComposedSide ||
        pixels.height() > kLargestComposedSide)
        return false;
    // Out of sight (a row read ahead of the scrolling): drawing it costs the painter nothing.
    if (painter.hasClipping() && !toDevice.mapRect(painter.clipBoundingRect()).intersects(onDevice))
        return false;
    // The same drawing at another fraction of a pixel, scale or appearance has other pixels.
    DrawingSignature signature(frame_.topLeft());
    signature.add(std::uint64_t(SignedKind::composition));
    signature.add(toDevice.m11());
    signature.addLength(onDevice.left() - origin.x());
    signature.addLength(onDevice.top() - origin.y());
    signature.add(std::uint64_t(pixels.width()) << 32 | std::uint64_t(pixels.height()));
    signature.add(std::uint64_t(currentAppearance()));
    if (!signDrawing(signature, painter))
        return false;

    CompositionCache& cache = CompositionCache::shared();
    QImage composed = cache.find(signature.bytes());
    if (composed.isNull()) {
        composed = compose(painter, toDevice, origin, pixels);
        cache.keep(signature.bytes(), composed);
    }
    painter.save();
    copyToDevicePixel(painter, origin, composed);
    painter.restore();
    return true;
}

}  // namespace ui
