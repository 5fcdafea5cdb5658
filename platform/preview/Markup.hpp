#pragma once
// A picture with freehand pen strokes on it. Strokes are kept apart from the picture (in picture
// pixels) so that undo takes the last one away; saving draws them into the picture and writes it
// over its file, in the file's own format, atomically (a failed save leaves the file as it was).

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
    // Reads the picture, turned upright by its EXIF orientation; check loaded().
    explicit Markup(const std::filesystem::path& path);

    bool loaded() const { return !picture_.isNull(); }
    const std::string& loadError() const { return loadError_; }
    // Whether the picture's format can be written back (markup is offered only then).
    bool canSave() const { return !format_.isEmpty(); }
    const QImage& picture() const { return picture_; }
    const std::vector<Stroke>& strokes() const { return strokes_; }
    bool hasEdits() const { return !strokes_.empty(); }

    // A pen stroke through picture points; a width proportional to the picture's size when none.
    void beginStroke(QPointF at, QColor color, double width = 0);
    void extendStroke(QPointF to);
    // The stroke is done: one that never touched the picture (a click beside it) is dropped, so
    // that only strokes that show count as edits.
    void endStroke();
    void undo();

    // The picture with the strokes drawn into it.
    QImage rendered() const;
    // Writes rendered() over the file; on success the strokes become part of the picture.
    bool save(std::string* error = nullptr);

  private:
    std::filesystem::path path_;
    QImage picture_;
    QByteArray format_;  // "jpeg", "png", …; empty when not writable
    std::string loadError_;
    std::vector<Stroke> strokes_;
};

// Draws `strokes` with round pens (shared by the canvas on screen and the saved picture).
void drawStrokes(class QPainter& painter, const std::vector<Stroke>& strokes);

}  // namespace preview
