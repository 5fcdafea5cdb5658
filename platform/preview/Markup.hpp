#pragma once
// A picture with freehand pen strokes on it. The picture is held at the size it is shown at (a
// 48-megapixel photo is decoded at a fraction of its size), and strokes are kept apart from it (in
// its pixels) so that undo takes the last one away; saving reads the file at full size, draws the
// strokes into it and writes it over the file, in the file's own format, atomically (a failed
// save leaves the file as it was).

#include <QColor>
#include <QImage>
#include <QPointF>
#include <filesystem>
#include <string>
#include <vector>

namespace preview {

struct Stroke {
    QColor color;
    double width = 0;  // picture pixels
    std::vector<QPointF> points;
};

class Markup {
  public:
    // Reads the picture, turned upright by its EXIF orientation, scaled down towards `shownSide`
    // pixels a side (0: full size); check loaded().
    explicit Markup(const std::filesystem::path& path, int shownSide = 0);

    bool loaded() const { return !picture_.isNull(); }
    const std::string& loadError() const { return loadError_; }
    // Whether the picture's format can be written back (markup is offered only then).
    bool canSave() const { return !format_.isEmpty(); }
    // The picture as shown; strokes are in its pixels.
    const QImage& picture() const { return picture_; }
    // The picture's size in the file, upright.
    QSize fullSize() const { return fullSize_; }
    const std::vector<Stroke>& strokes() const { return strokes_; }
    bool hasEdits() const { return !strokes_.empty(); }

    // A pen stroke through picture points; a width proportional to the picture's size when none.
    void beginStroke(QPointF at, QColor color, double width = 0);
    void extendStroke(QPointF to);
    // The stroke is done: one that never touched the picture (a click beside it) is dropped, so
    // that only strokes that show count as edits.
    void endStroke();
    void undo();

    // `picture` (the shown one, or the file's at full size) with the strokes drawn into it.
    QImage rendered(QImage picture) const;
    // Writes the file's picture at full size with the strokes drawn into it over the file; on
    // success the strokes become part of the picture.
    bool save(std::string* error = nullptr);

  private:
    std::filesystem::path path_;
    QImage picture_;
    QSize fullSize_;
    QByteArray format_;  // "jpeg", "png", …; empty when not writable
    std::string loadError_;
    std::vector<Stroke> strokes_;
};

// Draws `strokes` with round pens (shared by the canvas on screen and the saved picture).
void drawStrokes(class QPainter& painter, const std::vector<Stroke>& strokes);

}  // namespace preview
