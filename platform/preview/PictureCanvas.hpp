#pragma once
// The picture on screen: fitted to the view at first, zoomed with the wheel (around the pointer)
// or a double click, moved by dragging; while the pen is on, dragging draws a stroke instead.

#include <QWidget>
#include <functional>
#include <memory>

#include "platform/preview/Markup.hpp"
#include "platform/ui/hosted/HostedWidget.hpp"

namespace preview {

class PictureView : public QWidget {
  public:
    PictureView(QWidget* parent, Markup& markup);

    void setPen(bool on, QColor color);
    // Runs after each finished stroke.
    void setStrokeFinished(std::function<void()> action) { strokeFinished_ = std::move(action); }
    // How many screen pixels one picture pixel takes; 0 before the first layout.
    double scale() const { return scale_; }
    void zoomBy(double factor, QPointF around);
    void fit();
    // Where a widget point lies on the picture.
    QPointF toPicture(QPointF widgetPoint) const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

  private:
    double fitScale() const;
    void keepInside();

    Markup& markup_;
    bool pen_ = false;
    QColor color_;
    bool drawing_ = false;
    bool panning_ = false;
    bool fitted_ = true;
    QPointF lastPoint_;
    double scale_ = 0;
    QPointF origin_;  // widget point of the picture's top-left corner
    std::function<void()> strokeFinished_;
};

class PictureCanvas : public ui::HostedWidget {
  public:
    PictureCanvas(QWidget* parent, Markup& markup)
        : HostedWidget(new PictureView(parent, markup)) {}
    PictureView& view() const { return *static_cast<PictureView*>(widget()); }
};

}  // namespace preview
