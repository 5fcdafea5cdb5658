#pragma once
// The video's position bar: a click on the bar takes the knob (and the video) to the time under
// the pointer, where a plain slider would only step a page toward it; the knob is then held, so
// the same press goes on as a drag.

#include <QSlider>

namespace preview {

class SeekBar : public QSlider {
  public:
    explicit SeekBar(QWidget* parent);

    // The value at a point along the bar (widget coordinates).
    int valueAt(QPoint point) const;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace preview
