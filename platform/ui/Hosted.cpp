#include "platform/ui/detail/Hosted.hpp"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QTextEdit>
#include <cmath>
#include <optional>

#include "platform/ui/Assets.hpp"
#include "platform/ui/detail/Nodes.hpp"
#include "platform/ui/detail/ScrollNodes.hpp"

namespace ui {

namespace {

QString toQt(const std::string& text) {
    return QString::fromStdString(text);
}

QString colorCss(const QColor& color) {
    return QString("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

// Follows a widget's focus and presses into the host's focus model.
class FocusWatcher : public QObject {
  public:
    FocusWatcher(HostImpl& host, HostedControl& control) : host_(host), control_(control) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Window activation hands focus back to the widget that had it; it is not the user
        // choosing a control (and the host keeps its own record across activations).
        bool activation = event->type() == QEvent::FocusIn &&
                          static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
        if (activation)
            return false;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
            if (host_.focused() != &control_)
                host_.focus(&control_);
        } else if (event->type() == QEvent::FocusOut) {
            auto* focusEvent = static_cast<QFocusEvent*>(event);
            bool windowSwitch = focusEvent->reason() == Qt::ActiveWindowFocusReason ||
                                focusEvent->reason() == Qt::PopupFocusReason;
            if (!windowSwitch && host_.focused() == &control_)
                host_.unfocus(&control_);
        }
        return false;
    }

  private:
    HostImpl& host_;
    HostedControl& control_;
};

class EditorControl : public HostedControl {
  public:
    EditorControl(HostImpl& host, QWidget* parent) : host_(host), edit_(new QTextEdit(parent)) {
        edit_->setAcceptRichText(false);
        edit_->setFrameStyle(QFrame::NoFrame);
        edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit_->document()->setDocumentMargin(4);
        watcher_ = std::make_unique<FocusWatcher>(host, *this);
        edit_->installEventFilter(watcher_.get());
        edit_->viewport()->installEventFilter(watcher_.get());
        QObject::connect(edit_, &QTextEdit::textChanged, [this] { textChanged(); });
        edit_->show();
    }
    ~EditorControl() override {
        host_.forget(this);
        if (edit_) {
            edit_->hide();
            edit_->deleteLater();
        }
    }
    QWidget* widget() const override { return edit_; }
    std::string content() const override { return edit_->toPlainText().toStdString(); }
    QTextEdit* edit() const { return edit_; }

    void focusChanged(bool focused) override {
        if (options_.focused && options_.focused.get() != focused)
            options_.focused.set(focused);
    }

    void apply(const TextEditorOptions& options, bool first) {
        options_ = options;
        Guard guard(applying_);
        edit_->setReadOnly(!options.editable);
        edit_->setTextInteractionFlags(options.editable ? Qt::TextEditorInteraction
                                                        : Qt::TextSelectableByMouse);
        edit_->setVerticalScrollBarPolicy(options.scrollEnabled ? Qt::ScrollBarAsNeeded
                                                                : Qt::ScrollBarAlwaysOff);
        if (edit_->font() != options.font.qfont()) {
            edit_->setFont(options.font.qfont());
            edit_->document()->setDefaultFont(options.font.qfont());
        }
        QColor text = options.textColor ? options.textColor->resolve() : Color::label().resolve();
        QColor background = options.background.resolve();
        QString css = QString("QTextEdit{background:%1;color:%2;border:none;}")
                          .arg(colorCss(background), colorCss(text));
        if (edit_->styleSheet() != css)
            edit_->setStyleSheet(css);
        if (edit_->placeholderText() != toQt(options.placeholder))
            edit_->setPlaceholderText(toQt(options.placeholder));
        if (options.text) {
            QString wanted = toQt(options.text.get());
            if (edit_->toPlainText() != wanted) {
                edit_->setPlainText(wanted);
                edit_->moveCursor(QTextCursor::End);
                struck_ = false;  // new text comes unformatted: format it again
                struckColor_ = QColor();
            }
        }
        lastText_ = edit_->toPlainText();
        applyStrike(options.strikethrough, text);
        bool wantsFocus = options.focused && options.focused.get();
        if (first && options.focusOnAppear && lastText_.isEmpty())
            wantsFocus = true;
        if (wantsFocus && host_.focused() != this)
            host_.focus(this);
        if (options.focused && !options.focused.get() && host_.focused() == this && !first)
            host_.unfocus(this);
    }

  private:
    struct Guard {
        explicit Guard(bool& flag) : flag_(flag) { flag_ = true; }
        ~Guard() { flag_ = false; }
        bool& flag_;
    };

    void applyStrike(bool strike, const QColor& color) {
        if (strike == struck_ && color == struckColor_)
            return;
        struck_ = strike;
        struckColor_ = color;
        QTextCursor cursor(edit_->document());
        cursor.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setFontStrikeOut(strike);
        cursor.mergeCharFormat(format);
        QTextCharFormat typing = edit_->currentCharFormat();
        typing.setFontStrikeOut(strike);
        edit_->setCurrentCharFormat(typing);
    }

    void textChanged() {
        if (applying_)
            return;
        QString now = edit_->toPlainText();
        if (now == lastText_)
            return;  // a format change, not an edit
        lastText_ = now;
        std::string value = now.toStdString();
        if (options_.text)
            options_.text.set(value);
        if (options_.onUserEdit)
            options_.onUserEdit(value);
    }

    HostImpl& host_;
    QPointer<QTextEdit> edit_;
    std::unique_ptr<FocusWatcher> watcher_;
    TextEditorOptions options_;
    QString lastText_;
    bool applying_ = false;
    bool struck_ = false;
    QColor struckColor_;
};

class SearchControl : public HostedControl {
  public:
    SearchControl(HostImpl& host, QWidget* parent) : host_(host), box_(new QWidget(parent)) {
        auto* layout = new QHBoxLayout(box_);
        layout->setContentsMargins(8, 0, 8, 0);
        layout->setSpacing(8);
        line_ = new QLineEdit(box_);
        line_->setClearButtonEnabled(true);
        line_->setFrame(false);
        if (auto glass = Assets::symbol("magnifyingglass")) {
            QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
            icon.fill(Qt::transparent);
            QPainter painter(&icon);
            glass->draw(painter, QRectF(4, 4, 24, 24));
            painter.end();
            line_->addAction(QIcon(QPixmap::fromImage(icon)), QLineEdit::LeadingPosition);
        }
        cancel_ = new QPushButton(box_);
        cancel_->setFlat(true);
        cancel_->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(line_, 1);
        layout->addWidget(cancel_);
        watcher_ = std::make_unique<FocusWatcher>(host, *this);
        line_->installEventFilter(watcher_.get());
        QObject::connect(line_, &QLineEdit::textEdited, [this](const QString& text) {
            if (options_.text)
                options_.text.set(text.toStdString());
        });
        QObject::connect(line_, &QLineEdit::returnPressed, [this] {
            auto commit = options_.onCommit;
            host_.unfocus(this);
            if (commit)
                commit();
        });
        QObject::connect(cancel_, &QPushButton::clicked, [this] {
            auto cancel = options_.onCancel;
            host_.unfocus(this);
            if (cancel)
                cancel();
        });
        box_->show();
    }
    ~SearchControl() override {
        host_.forget(this);
        if (box_) {
            box_->hide();
            box_->deleteLater();
        }
    }
    QWidget* widget() const override { return box_; }
    QWidget* focusTarget() const override { return line_; }
    std::string content() const override { return line_->text().toStdString(); }
    QLineEdit* line() const { return line_; }
    QPushButton* cancel() const { return cancel_; }

    void focusChanged(bool focused) override {
        if (options_.focused && options_.focused.get() != focused)
            options_.focused.set(focused);
        if (options_.onEditingChanged)
            options_.onEditingChanged(focused);
        updateCancel();
    }

    void apply(const SearchFieldOptions& options, bool first) {
        options_ = options;
        if (line_->font() != options.font.qfont()) {
            line_->setFont(options.font.qfont());
            // Room for the text and the field's own padding.
            line_->setFixedHeight(int(std::ceil(QFontMetricsF(options.font.qfont()).height())) +
                                  16);
        }
        QColor text = options.textColor ? options.textColor->resolve() : Color::label().resolve();
        QColor field = options.fieldBackground ? options.fieldBackground->resolve()
                                               : Color::rgb(118, 118, 128, 0.12).resolve();
        QString css = QString(
                          "QLineEdit{background:%1;color:%2;border:none;border-radius:10px;"
                          "padding:6px 4px;}")
                          .arg(colorCss(field), colorCss(text));
        if (line_->styleSheet() != css)
            line_->setStyleSheet(css);
        if (line_->placeholderText() != toQt(options.placeholder))
            line_->setPlaceholderText(toQt(options.placeholder));
        cancel_->setText(toQt(options.cancelTitle));
        if (options.text && line_->text() != toQt(options.text.get()))
            line_->setText(toQt(options.text.get()));
        if (options.focused && options.focused.get() && host_.focused() != this)
            host_.focus(this);
        if (options.focused && !options.focused.get() && host_.focused() == this && !first)
            host_.unfocus(this);
        updateCancel();
    }

  private:
    void updateCancel() {
        bool shown = options_.showsCancelButton.value_or(host_.focused() == this);
        cancel_->setVisible(shown);
    }

    HostImpl& host_;
    QPointer<QWidget> box_;
    QLineEdit* line_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::unique_ptr<FocusWatcher> watcher_;
    SearchFieldOptions options_;
};

class FieldControl : public HostedControl {
  public:
    FieldControl(HostImpl& host, QWidget* parent) : host_(host), line_(new QLineEdit(parent)) {
        line_->setStyleSheet(
            "QLineEdit{background:white;color:black;border:1px solid rgba(0,0,0,40);"
            "border-radius:6px;padding:2px 6px;}");
        watcher_ = std::make_unique<FocusWatcher>(host, *this);
        line_->installEventFilter(watcher_.get());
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
            line_->deleteLater();
        }
    }
    QWidget* widget() const override { return line_; }
    std::string content() const override { return line_->text().toStdString(); }
    void focusChanged(bool) override {}
    void apply(std::shared_ptr<std::string> text, const std::string& placeholder, bool first) {
        text_ = std::move(text);
        line_->setPlaceholderText(toQt(placeholder));
        if (line_->text() != toQt(*text_))
            line_->setText(toQt(*text_));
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
// nothing clips the node.
std::optional<QPainterPath> visibleArea(const Node& node) {
    std::optional<QPainterPath> area;
    auto clipTo = [&](const QPainterPath& path) { area = area ? area->intersected(path) : path; };
    for (Node* up = node.parent(); up; up = up->parent()) {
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

}  // namespace

std::string HostedNode::text() const {
    return control_ ? control_->content() : std::string();
}

void HostedNode::placeChildren() {
    if (!env_.host || !env_.layer || !env_.layer->widget)
        return;
    HostImpl& host = env_.host->impl();
    bool first = false;
    control_ = host.persistent<HostedControl>(identity_, [&] {
        first = true;
        return makeControl(host, env_.layer->widget.get());
    });
    QWidget* widget = control_->widget();
    QRect geometry = frame_.toAlignedRect();
    if (widget->geometry() != geometry)
        widget->setGeometry(geometry);
    auto area = visibleArea(*this);
    QPainterPath own;
    own.addRect(frame_);
    QPainterPath shown = area ? area->intersected(own) : own;
    QRectF bounds = shown.boundingRect();
    if (bounds.isEmpty()) {
        widget->hide();
    } else {
        bool whole = bounds.contains(frame_.adjusted(0.5, 0.5, -0.5, -0.5)) &&
                     shown.contains(frame_.adjusted(0.5, 0.5, -0.5, -0.5));
        if (!whole) {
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
    firstApply_ = first;
    apply(*control_);
}

// --- editor

QSizeF TextEditorNode::sizeThatFits(const Proposal& p) {
    double width = p.width.value_or(100), height = p.height.value_or(40);
    if (!std::isfinite(width))
        width = 100;
    if (!std::isfinite(height))
        height = 40;
    return {width, height};
}

std::shared_ptr<HostedControl> TextEditorNode::makeControl(HostImpl& host, QWidget* parent) {
    return std::make_shared<EditorControl>(host, parent);
}

void TextEditorNode::apply(HostedControl& control) {
    static_cast<EditorControl&>(control).apply(options_, firstApply_);
}

Element TextEditor(TextEditorOptions options) {
    return Element(std::make_shared<TextEditorNode>(std::move(options)));
}

// --- search field

QSizeF SearchFieldNode::sizeThatFits(const Proposal& p) {
    double width = p.width.value_or(200);
    if (!std::isfinite(width))
        width = 200;
    double height = p.height.value_or(44);
    if (!std::isfinite(height))
        height = 44;
    return {width, height};
}

std::shared_ptr<HostedControl> SearchFieldNode::makeControl(HostImpl& host, QWidget* parent) {
    return std::make_shared<SearchControl>(host, parent);
}

void SearchFieldNode::apply(HostedControl& control) {
    static_cast<SearchControl&>(control).apply(options_, firstApply_);
}

Element SearchField(SearchFieldOptions options) {
    return Element(std::make_shared<SearchFieldNode>(std::move(options)));
}

// --- alert field

std::shared_ptr<HostedControl> AlertFieldNode::makeControl(HostImpl& host, QWidget* parent) {
    return std::make_shared<FieldControl>(host, parent);
}

void AlertFieldNode::apply(HostedControl& control) {
    static_cast<FieldControl&>(control).apply(text_, placeholder_, firstApply_);
}

QWidget* editingWidget(HostedControl& control) {
    if (auto* editor = dynamic_cast<EditorControl*>(&control))
        return editor->edit();
    if (auto* search = dynamic_cast<SearchControl*>(&control))
        return search->line();
    if (auto* field = dynamic_cast<FieldControl*>(&control))
        return field->line();
    return control.widget();
}

QWidget* cancelButton(HostedControl& control) {
    if (auto* search = dynamic_cast<SearchControl*>(&control))
        return search->cancel();
    return nullptr;
}

}  // namespace ui
