/*
 * Embeds native Qt widgets, here a line edit, into the node tree. HostedNode::placeChildren asks
 * the host for the control kept under the node's identity, building one only if none exists. It
 * then fits the widget to the node's frame and masks it to the part left visible by enclosing
 * scroll views and clip shapes. Last, it passes the control to the subclass's apply. FocusWatcher
 * keeps the host's focus record in step with the widget's clicks and focus changes. FieldControl
 * ties a QLineEdit to a shared string that user edits write into and apply writes back from.
 */
#include "platform/ui/detail/Hosted.hpp"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <cmath>
#include <optional>

#include "platform/ui/detail/Nodes.hpp"
#include "platform/ui/detail/ScrollNodes.hpp"

namespace ui {

QString toQt(const std::string& text) {
    return QString::fromStdString(text);
}

// Builds a style-sheet colour whose alpha is the 0–1 fraction, so opaque red gives
// rgba(255,0,0,1).
QString colorCss(const QColor& color) {
    return QString("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

FocusWatcher::FocusWatcher(HostImpl& host, HostedControl& control)
    : host_(host), control_(control) {}

// Returns false on every path, so the event still reaches the widget; the filter only observes it.
bool FocusWatcher::eventFilter(QObject*, QEvent* event) {
    // Window activation hands focus back to the widget that had it; it is not the user
    // choosing a control (and the host keeps its own record across activations).
    bool activation = event->type() == QEvent::FocusIn &&
                      static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
    if (activation)
        return false;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        // The check skips re-focusing a control the host already records as focused, such as a
        // second click in the same field.
        if (host_.focused() != &control_)
            host_.focus(&control_);
    } else if (event->type() == QEvent::FocusOut) {
        auto* focusEvent = static_cast<QFocusEvent*>(event);
        // Losing focus to another window or to a popup leaves the host's record alone, so the
        // control is still focused when the window comes back.
        bool windowSwitch = focusEvent->reason() == Qt::ActiveWindowFocusReason ||
                            focusEvent->reason() == Qt::PopupFocusReason;
        if (!windowSwitch && host_.focused() == &control_)
            host_.unfocus(&control_);
    }
    return false;
}

namespace {

// The area drawing is clipped to (scroll views and clip shapes above the node), or none when
// nothing clips the node.
std::optional<QPainterPath> visibleArea(const Node& node) {
    std::optional<QPainterPath> area;
    // The first clipping ancestor seeds the area, and each later one narrows it by intersection.
    auto clipTo = [&](const QPainterPath& path) { area = area ? area->intersected(path) : path; };
    // Walks every ancestor up to the root, so nested scroll views and clip shapes all apply.
    for (Node* up = node.parent(); up; up = up->parent()) {
        if (dynamic_cast<ScrollViewNode*>(up)) {
            QPainterPath rect;
            // A scroll view clips to its own frame, which is in window coordinates like the
            // node's.
            rect.addRect(up->frame());
            clipTo(rect);
        }
        if (auto* draw = dynamic_cast<DrawNode*>(up); draw && draw->clip)
            clipTo(draw->clipPath());
    }
    return area;
}

class FieldControl : public HostedControl {
  public:
    FieldControl(HostImpl& host, QWidget* parent) : host_(host), line_(new QLineEdit(parent)) {
        line_->setStyleSheet(
            "QLineEdit{background:white;color:black;border:1px solid rgba(0,0,0,40);"
            "border-radius:6px;padding:2px 6px;}");
        watcher_ = std::make_unique<FocusWatcher>(host, *this);
        line_->installEventFilter(watcher_.get());
        // Only textEdited writes into the shared string, and Qt does not emit it for setText, so
        // apply's writes back to the widget do not echo into the model.
        QObject::connect(line_, &QLineEdit::textEdited, [this](const QString& text) {
            if (text_)
                *text_ = text.toStdString();
        });
        line_->show();
    }
    ~FieldControl() override {
        host_.forget(this);
        if (line_) {
            line_->hide();
            // deleteLater defers deletion to the event loop, so a Qt callback still running on the
            // widget does not lose it; hiding first takes it off screen at once.
            line_->deleteLater();
        }
    }
    QWidget* widget() const override { return line_; }
    QWidget* editingWidget() const override { return line_; }
    std::string content() const override { return line_->text().toStdString(); }
    void focusChanged(bool) override {}
    // text must be non-null, as it is dereferenced. Comparing first avoids a setText, which would
    // move the cursor, when the widget already shows the model's text.
    void apply(std::shared_ptr<std::string> text, const std::string& placeholder, bool first) {
        text_ = std::move(text);
        line_->setPlaceholderText(toQt(placeholder));
        if (line_->text() != toQt(*text_))
            line_->setText(toQt(*text_));
        // first is true only on the apply right after the control was built, so a new field takes
        // focus once.
        if (first)
            host_.focus(this);
    }
    QLineEdit* line() const { return line_; }

  private:
    HostImpl& host_;
    QPointer<QLineEdit> line_;
    std::unique_ptr<FocusWatcher> watcher_;
    std::shared_ptr<std::string> text_;
};

// The area drawing is clipped to (scroll views and clip shapes above the node), or none when

}  // namespace

std::string HostedNode::text() const {
    return control_ ? control_->content() : std::string();
}

void HostedNode::placeChildren() {
    // With no host or no layer widget to parent to, no control is created or shown.
    if (!env_.host || !env_.layer || !env_.layer->widget)
        return;
    HostImpl& host = env_.host->impl();
    bool first = false;
    // first becomes true only if persistent calls the factory, that is, when a new control is
    // built for this identity.
    control_ = host.persistent<HostedControl>(identity_, [&] {
        first = true;
        return makeControl(host, env_.layer->widget.get());
    });
    QWidget* widget = control_->widget();
    // toAlignedRect rounds outward to whole pixels: x 10.4 to 50.6 becomes 10 to 51.
    QRect geometry = frame_.toAlignedRect();
    if (widget->geometry() != geometry)
        widget->setGeometry(geometry);
    auto area = visibleArea(*this);
    QPainterPath own;
    own.addRect(frame_);
    QPainterPath shown = area ? area->intersected(own) : own;
    QRectF bounds = shown.boundingRect();
    // An empty bounding box means no part of the frame is visible (for example scrolled out), so
    // the widget is hidden instead of masked to nothing.
    if (bounds.isEmpty()) {
        widget->hide();
    } else {
        // Shrinking by half a point keeps edge rounding from counting as clipping. The
        // bounding-box test is the cheap check, and the path test catches non-rectangular clips.
        bool whole = bounds.contains(frame_.adjusted(0.5, 0.5, -0.5, -0.5)) &&
                     shown.contains(frame_.adjusted(0.5, 0.5, -0.5, -0.5));
        if (!whole) {
            // Masks are in widget coordinates, so the visible path is shifted by the frame's
            // origin. A frame at y 200, 100 tall, inside a scroll view ending at y 250 gets a mask
            // over rows 0 to 50.
            QRegion mask(shown.translated(-frame_.topLeft()).toFillPolygon().toPolygon());
            if (widget->mask() != mask)
                widget->setMask(mask);
        } else if (!widget->mask().isEmpty()) {
            widget->clearMask();
        }
        if (widget->isHidden())
            widget->show();
    }
    (void)first;
    // Read by the subclass's apply on the next line.
    firstApply_ = first;
    apply(*control_);
}

// --- alert field

std::shared_ptr<HostedControl> AlertFieldNode::makeControl(HostImpl& host, QWidget* parent) {
    return std::make_shared<FieldControl>(host, parent);
}

// The static_cast relies on makeControl having built a FieldControl for this node.
void AlertFieldNode::apply(HostedControl& control) {
    static_cast<FieldControl&>(control).apply(text_, placeholder_, firstApply_);
}

QWidget* editingWidget(HostedControl& control) {
    return control.editingWidget();
}

QWidget* cancelButton(HostedControl& control) {
    return control.cancelButton();
}

}  // namespace ui
