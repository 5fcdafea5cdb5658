#pragma once
// Clipped drawings composed once into a picture at device pixels and copied from then on
// (internal to the view layer). Qt's raster engine splits each scaled blend, and each blend under
// a clip path, taller than about a hundred lines across the threads of its pool, and waits for
// the last of them; an unscaled picture at a whole device pixel under at most a rectangular clip
// is blended on the painting thread alone. A clipped subtree is composed when every node in it
// can say exactly what it draws (Node::signDrawing); its picture is reused while that says the
// same.

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

class QPainterPath;

namespace ui {

// What a drawing is made of, exactly: drawings of equal signatures have equal pixels. Places are
// written relative to the origin (the composing node's corner), so that a drawing that only
// moved keeps its signature.
class DrawingSignature {
  public:
    explicit DrawingSignature(QPointF origin) : origin_(origin) {}
    void add(std::uint64_t value);
    void add(double value);
    // A length in points (or pixels) to a thousandth: one worked out from another origin may
    // differ in the last bits.
    void addLength(double length);
    void add(const QRectF& rect);
    void add(const QPainterPath& path);
    const std::string& bytes() const { return bytes_; }

  private:
    static constexpr double kStepsPerPoint = 1024;
    void append(const void* data, std::size_t size);
    QPointF origin_;
    std::string bytes_;
};

// The composed pictures by signature, the least recently used dropped beyond a budget of bytes.
class CompositionCache {
  public:
    static constexpr std::size_t kDefaultBudget = std::size_t(32) << 20;

    static CompositionCache& shared();

    // A budget of 0 turns composing off: clipped drawings go straight to the painter.
    void setBudget(std::size_t bytes);
    std::size_t budget() const;
    // The picture kept under `signature`, now the most recently used; null when none.
    QImage find(const std::string& signature);
    void keep(const std::string& signature, const QImage& picture);
    void clear();
    std::size_t bytes() const;
    std::size_t count() const;

  private:
    struct Entry {
        std::string signature;
        QImage picture;
    };
    void dropBeyondBudget();
    mutable std::mutex mutex_;
    std::size_t budget_ = kDefaultBudget;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> bySignature_;
};

// Whether this thread is composing a drawing: nodes that read what is drawn behind them draw
// what they read when the drawing was signed.
bool composingDrawing();

}  // namespace ui
