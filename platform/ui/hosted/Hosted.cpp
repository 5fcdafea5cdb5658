/*
 * Builds the nodes of hosted Qt widgets. A HostedNode fetches its control from the host's
 * persistent store, or makes it there, under a key mixed from its identity and widget type. It
 * then places the widget on its frame and masks or hides it to the area left visible by the scroll
 * views and clipping draw nodes above it. Finally the update callback hands the control its latest
 * inputs and is told whether the control was just made. The alert's one-line field is one such
 * control: a QLineEdit that writes edits into a shared string and answers Return once.
 */
#include "platform/ui/hosted/HostedNode.hpp"

#include <QLineEdit>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <cmath>
#include <optional>

#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/drawing/Palette.hpp"
#include "platform/ui/layout/ScrollNodes.hpp"

namespace ui {

QString toQt(const std::string& text) {
    return QString::fromStdString(text);
}

// alphaF gives alpha as a fraction from 0 to 1, as CSS rgba expects; opaque red gives
// "rgba(255,0,0,1)".
QString colorCss(const QColor& color) {
    return QString("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

namespace {

// The area drawing is clipped to (scroll views and clip shapes above the node), or none when
// nothing clips the node.
std::optional<QPainterPath> visibleArea(const Node& node) {
    // An empty optional means no ancestor clips, which differs from a clip whose intersection
    // turns out empty; every ancestor up to the root is intersected in.
    std::optional<QPainterPath> area;
    auto clipTo = [&](const QPainterPath& path) { area = area ? area->intersected(path) : path; };
    for (Node* up = node.parent(); up; up = up->parent()) {
        // A scroll view clips its content to its own frame.
        if (dynamic_cast<ScrollViewNode*>(up)) {
            QPainterPath rect;
            rect.addRect(up->frame());
            clipTo(rect);
        }
        if (auto* draw = dynamic_cast<DrawNode*>(up); draw && draw->clip)
            clipTo(draw->clipPath());
    }
    return area;
}

// An absent or infinite proposal (an unbounded axis) falls back to the ideal; a proposed width of
// infinity with ideal 238 gives 238.
double openOr(std::optional<double> proposed, double ideal) {
    return proposed && std::isfinite(*proposed) ? *proposed : ideal;
}

// Mixes the identity with the widget type, so two hosted kinds under one identity get separate
// controls in the host's store.
std::uint64_t keyFor(std::uint64_t identity, const std::type_index& type) {
    return (identity ^ (type.hash_code() + 0x9e3779b97f4a7c15ULL)) * 0xff51afd7ed558ccdULL;
}

class FieldControl : public HostedWidget {
  public:
    explicit FieldControl(QWidget* parent) : HostedWidget(new QLineEdit(parent)) {
        // textEdited fires only for the user's edits, not for setText in apply, so the host's own
        // refresh does not write the shared string back.
        QObject::connect(line(), &QLineEdit::textEdited, [this](const QString& text) {
            if (text_)
                *text_ = text.toStdString();
        });
        QObject::connect(line(), &QLineEdit::returnPressed, [this] {
            // Once per alert; queued, as the answer closes the alert and with it this field.
            if (submitted_)
                return;
            // Set before queueing, so a second Return pressed before the queued call runs submits
            // nothing.
            submitted_ = true;
            // The lambda captures a copy of submit rather than this, since answering closes the
            // alert and destroys the field.
            if (auto submit = submit_)
                QMetaObject::invokeMethod(
                    line(), [submit] { submit(); }, Qt::QueuedConnection);
        });
    }
    QWidget* focusTarget() const override { return widget(); }
    std::string content() const override { return line()->text().toStdString(); }
    void apply(std::shared_ptr<std::string> text, const std::string& placeholder,
               std::function<void()> submit, bool first) {
        // A different shared string means another alert's field, whose Return may submit again.
        if (text != text_)
            submitted_ = false;  // another alert's field
        text_ = std::move(text);
        submit_ = std::move(submit);
        QPalette palette = appearancePalette(currentAppearance());
        QString css = QString(
                          "QLineEdit{background:%1;color:%2;border:1px solid %3;"
                          "border-radius:6px;padding:2px 6px;}")
                          .arg(colorCss(palette.color(QPalette::Base)),
                               colorCss(palette.color(QPalette::Text)),
                               colorCss(palette.color(QPalette::Mid)));
        // The style sheet is set only when it changed, since setting it restyles the widget.
        if (line()->styleSheet() != css)
            line()->setStyleSheet(css);
        line()->setPlaceholderText(toQt(placeholder));
        // setText runs only when the text differs, because setText would move the cursor while the
        // user types.
        if (line()->text() != toQt(*text_))
            line()->setText(toQt(*text_));
        // Focus is requested only for a control just made, so later rebuilds do not pull focus
        // back.
        if (first)
            requestFocus();
    }

  private:
    QLineEdit* line() const { return static_cast<QLineEdit*>(widget()); }
    std::shared_ptr<std::string> text_;
    std::function<void()> submit_;
    bool submitted_ = false;
};

}  // namespace

std::string HostedNode::text() const {
    auto control = control_.lock();
    return control ? control->content() : std::string();
}

std::function<void()> HostedNode::tapAction(QPointF point) {
    // A node whose control is gone gives no tap action; otherwise the tap replays a click at the
    // point through the widget's router.
    HostedWidget* widget = control();
    if (!widget)
        return {};
    return [widget, point] { widget->clickAt(point); };
}

QSizeF HostedNode::sizeThatFits(const Proposal& p) {
    // A fixed dimension wins over the proposal. AlertField proposed 300 wide and no height gives
    // 300 × 30.
    return {options_.fixedWidth.value_or(openOr(p.width, options_.idealSize.width())),
            options_.fixedHeight.value_or(openOr(p.height, options_.idealSize.height()))};
}

void HostedNode::placeChildren() {
    // Without a host, a layer, or the layer's widget there is nothing to parent the widget to, so
    // no control is made.
    if (!env_.host || !env_.layer || !env_.host->layerWidget(*env_.layer))
        return;
    HostServices& host = *env_.host;
    bool first = false;
    // The factory runs only when the store lacks this key; first records that, for the update
    // callback.
    auto control = host.persistent<HostedWidget>(keyFor(identity_, type_), [&] {
        first = true;
        std::shared_ptr<HostedWidget> made = make_(host.layerWidget(*env_.layer));
        made->attach(host, options_.gestures);
        return made;
    });
    control_ = control;
    if (QWidget* widget = control->widget()) {
        followAppearance(*widget);
        clipWidget(*widget);
    }
    if (update_)
        update_(*control, first);
}

void HostedNode::clipWidget(QWidget& widget) {
    // toAlignedRect rounds outward to whole pixels.
    QRect geometry = frame_.toAlignedRect();
    if (widget.geometry() != geometry)
        widget.setGeometry(geometry);
    auto area = visibleArea(*this);
    QPainterPath own;
    own.addRect(frame_);
    QPainterPath shown = area ? area->intersected(own) : own;
    QRectF bounds = shown.boundingRect();
    // A fully clipped widget is hidden, because an empty QRegion given to setMask removes the mask
    // and would show the whole widget.
    if (bounds.isEmpty()) {
        widget.hide();
        return;
    }
    // The frame, inset by half a point on each side, lets rounding at the edges still count as
    // whole.
    QRectF inner = frame_.adjusted(0.5, 0.5, -0.5, -0.5);
    bool whole = bounds.contains(inner) && shown.contains(inner);
    if (!whole) {
        // The mask is in the widget's own coordinates, hence the shift by the frame's origin.
        QRegion mask(shown.translated(-frame_.topLeft()).toFillPolygon().toPolygon());
        if (widget.mask() != mask)
            widget.setMask(mask);
    } else if (!widget.mask().isEmpty()) {
        widget.clearMask();
    }
    if (widget.isHidden())
        widget.show();
}

Element AlertField(std::shared_ptr<std::string> text, std::string placeholder,
                   std::function<void()> submit) {
    // Ideally 238 × 30; the height stays at 30 whatever is proposed.
    return Hosted<FieldControl>(
        [](QWidget* parent) { return std::make_unique<FieldControl>(parent); },
        [text, placeholder, submit](FieldControl& field, bool first) {
            field.apply(text, placeholder, submit, first);
        },
        {.idealSize = {238, 30}, .fixedHeight = 30});
}

QWidget* editingWidget(HostedWidget& control) {
    return control.editingWidget();
}

QWidget* cancelButton(HostedWidget& control) {
    return control.cancelButton();
}

}  // namespace ui
