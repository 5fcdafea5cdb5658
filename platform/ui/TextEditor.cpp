/*
 * Wraps a plain-text QTextEdit as a hosted control. Each update calls apply with the current
 * options, which pushes them into the widget only where they differ, under a guard flag. User
 * edits arrive through textChanged, which writes the text binding and then calls onUserEdit.
 * Strikethrough is a document-wide character format that is tracked so it is reapplied only when
 * its state or color changes, or after the text has been replaced.
 */
#include "platform/ui/TextEditor.hpp"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QPointer>
#include <QTextEdit>
#include <cmath>

#include "platform/ui/detail/Hosted.hpp"

namespace ui {

namespace {

class EditorControl : public HostedWidget {
  public:
    explicit EditorControl(QWidget* parent)
        : HostedWidget(new QTextEdit(parent)), edit_(static_cast<QTextEdit*>(widget())) {
        edit_->setAcceptRichText(false);
        edit_->setFrameStyle(QFrame::NoFrame);
        edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit_->document()->setDocumentMargin(4);
        QObject::connect(edit_, &QTextEdit::textChanged, [this] { textChanged(); });
    }
    QWidget* focusTarget() const override { return edit_; }
    std::string content() const override { return edit_->toPlainText().toStdString(); }
    QTextEdit* edit() const { return edit_; }

    void apply(const TextEditorOptions& options, bool first) {
        options_ = options;
        // While applying_ is set, textChanged ignores the signals raised by setPlainText and by
        // format merges, so they aren't reported as user edits.
        Guard guard(applying_);
        edit_->setReadOnly(!options.editable);
        edit_->setTextInteractionFlags(options.editable ? Qt::TextEditorInteraction
                                                        : Qt::TextSelectableByMouse);
        edit_->setVerticalScrollBarPolicy(options.scrollEnabled ? Qt::ScrollBarAsNeeded
                                                                : Qt::ScrollBarAlwaysOff);
        // Font, style sheet and placeholder are set only when changed, which avoids restyling the
        // widget on every update.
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
        // Keeping the applied text lets textChanged tell a later format-only change from an edit.
        lastText_ = edit_->toPlainText();
        applyStrike(options.strikethrough, text);
        followFocus(options.focused, first);
        // Focus on appear happens only on the first apply and only when the editor is empty.
        if (first && options.focusOnAppear && lastText_.isEmpty())
            requestFocus();
    }

  private:
    struct Guard {
        explicit Guard(bool& flag) : flag_(flag) { flag_ = true; }
        ~Guard() { flag_ = false; }
        bool& flag_;
    };

    void applyStrike(bool strike, const QColor& color) {
        // Skipped when nothing has changed; after setPlainText, struck_ is reset so the new text
        // gets formatted.
        if (strike == struck_ && color == struckColor_)
            return;
        struck_ = strike;
        struckColor_ = color;
        QTextCursor cursor(edit_->document());
        cursor.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setFontStrikeOut(strike);
        cursor.mergeCharFormat(format);
        // The typing format is set as well, so characters typed later match the rest of the text.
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

    QTextEdit* edit_;
    TextEditorOptions options_;
    QString lastText_;
    bool applying_ = false;
    bool struck_ = false;
    QColor struckColor_;
};

}  // namespace

Element TextEditor(TextEditorOptions options) {
    return Hosted<EditorControl>(
        [](QWidget* parent) { return std::make_unique<EditorControl>(parent); },
        [options = std::move(options)](EditorControl& control, bool first) {
            control.apply(options, first);
        },
        {.idealSize = {100, 40}});
}

}  // namespace ui
