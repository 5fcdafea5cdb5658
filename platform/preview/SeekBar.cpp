#include "platform/preview/SeekBar.hpp"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

namespace preview {

SeekBar::SeekBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

int SeekBar::valueAt(QPoint point) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect knob =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The knob's centre travels from half a knob inside the groove's start to half a knob inside
    // its end.
    const int span = groove.width() - knob.width();
    const int along = point.x() - groove.x() - knob.width() / 2;
    return QStyle::sliderValueFromPosition(minimum(), maximum(), along, std::max(span, 1),
                                           option.upsideDown);
}

void SeekBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled()) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect knob =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        if (!knob.contains(event->position().toPoint()))
            setValue(valueAt(event->position().toPoint()));
    }
    // The knob is under the pointer now: the slider takes the press as the start of a drag.
    QSlider::mousePressEvent(event);
}

}  // namespace preview
