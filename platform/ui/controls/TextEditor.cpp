/*
 * Hosts a QTextEdit subclass as a plain-text editor whose look, text and focus come from
 * TextEditorOptions on each update. apply pushes the options into the widget under a guard, and
 * textChanged sends only real user edits back through the text binding and onUserEdit. The wrap
 * mode is chosen from the text itself, switching to wrap-anywhere when an unbroken run is long,
 * both in the live widget and in textEditorHeight, so that measuring and display break lines the
 * same way.
 */
#include "platform/ui/controls/TextEditor.hpp"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QResizeEvent>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <cmath>

#include "platform/ui/hosted/HostedNode.hpp"

namespace ui {

namespace {

// Qt's word wrapping looks ahead to the end of an unbroken run for every line it makes, which
// costs the square of the run: a long pasted hash or blob would hold the window for minutes.
// Text holding such a run wraps anywhere instead, which costs what the text's length does.
const qsizetype longestWordWrappedRun = 1000;

// Walks Unicode line-break opportunities and reports whether any two consecutive ones are more
// than longestWordWrappedRun UTF-16 units apart. For example, a 1500-character hash with no spaces
// yields its first boundary at 1500, and 1500 − 0 > 1000 returns true.
bool hasLongUnbreakableRun(const QString& text) {
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype previous = 0;
    for (qsizetype next = breaks.toNextBoundary(); next >= 0; next = breaks.toNextBoundary()) {
        if (next - previous > longestWordWrappedRun)
            return true;
        previous = next;
    }
    return false;
}

QTextOption::WrapMode wrapModeFor(const QString& text) {
    return hasLongUnbreakableRun(text) ? QTextOption::WrapAnywhere
                                       : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

// Chooses the wrapping for pasted or dropped text before laying it out.
class WrappingTextEdit : public QTextEdit {
  public:
    using QTextEdit::QTextEdit;

    // Sets the mode only when it differs from the current one, so retyping text of the same kind
    // leaves the setting untouched.
    void wrapFor(const QString& text) {
        QTextOption::WrapMode mode = wrapModeFor(text);
        if (wordWrapMode() != mode)
            setWordWrapMode(mode);
    }

    // A phone's scroll indicator shows only while the text scrolls; a desktop scroll bar beside
    // a view a line or two high would stand over its text, so such a view scrolls without one.
    void setScrollBarWanted(bool wanted) {
        wanted_ = wanted;
        updateScrollBar();
    }

  protected:
    // Switches to wrap-anywhere before the base class inserts and lays out the pasted text. It
    // only ever switches that way; textChanged later recomputes the mode for the whole text.
    void insertFromMimeData(const QMimeData* source) override {
        if (source && source->hasText() && wordWrapMode() != QTextOption::WrapAnywhere &&
            hasLongUnbreakableRun(source->text()))
            setWordWrapMode(QTextOption::WrapAnywhere);
        QTextEdit::insertFromMimeData(source);
    }

    void resizeEvent(QResizeEvent* event) override {
        QTextEdit::resizeEvent(event);
        updateScrollBar();
    }

  private:
    void updateScrollBar() {
        // Roomy means at least three lines high. With a line spacing of 17 px, a view under 51 px
        // gets no scroll bar even when scrolling is wanted.
        bool roomy = height() >= 3 * QFontMetricsF(font()).lineSpacing();
        auto policy = wanted_ && roomy ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
        if (verticalScrollBarPolicy() != policy)
            setVerticalScrollBarPolicy(policy);
    }

    bool wanted_ = true;
};

class EditorControl : public HostedWidget {
  public:
    // The HostedWidget base takes the newly created widget, and edit_ is that same widget cast
    // back to its concrete type.
    explicit EditorControl(QWidget* parent)
        : HostedWidget(new WrappingTextEdit(parent)),
          edit_(static_cast<WrappingTextEdit*>(widget())) {
        edit_->setAcceptRichText(false);
        edit_->setFrameStyle(QFrame::NoFrame);
        edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit_->document()->setDocumentMargin(4);
        QObject::connect(edit_, &QTextEdit::textChanged, [this] { textChanged(); });
    }
    QWidget* focusTarget() const override { return edit_; }
    std::string content() const override { return edit_->toPlainText().toStdString(); }
    QTextEdit* edit() const { return edit_; }

    // options_ is stored before the guard so that later user edits write through the latest
    // binding and callback. Every setter is skipped when the widget already holds the value.
    void apply(const TextEditorOptions& options, bool first) {
        options_ = options;
        // While the guard lives, textChanged ignores the signals fired by the programmatic changes
        // below.
        Guard guard(applying_);
        edit_->setReadOnly(!options.editable);
        edit_->setTextInteractionFlags(options.editable ? Qt::TextEditorInteraction
                                                        : Qt::TextSelectableByMouse);
        if (edit_->font() != options.font.qfont()) {
            edit_->setFont(options.font.qfont());
            // The document's default font is set too, because layout uses it.
            edit_->document()->setDefaultFont(options.font.qfont());
        }
        if (edit_->document()->documentMargin() != options.margin)
            edit_->document()->setDocumentMargin(options.margin);
        edit_->setScrollBarWanted(options.scrollEnabled);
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
            // Text is replaced only when it differs, so while the user types the caret and
            // selection stay put. A replacement moves the caret to the end.
            if (edit_->toPlainText() != wanted) {
                edit_->wrapFor(wanted);
                edit_->setPlainText(wanted);
                edit_->moveCursor(QTextCursor::End);
                struck_ = false;  // new text comes unformatted: format it again
                struckColor_ = QColor();
            }
        }
        // Recorded after any replacement, so the next textChanged can tell real edits from
        // format-only signals.
        lastText_ = edit_->toPlainText();
        applyStrike(options.strikethrough, text);
        followFocus(options.focused, first);
        // Focus is taken only on the first apply, and only when the editor starts empty.
        if (first && options.focusOnAppear && lastText_.isEmpty())
            requestFocus();
    }

  private:
    // Sets the flag to true for its lifetime and back to false when it ends.
    struct Guard {
        explicit Guard(bool& flag) : flag_(flag) { flag_ = true; }
        ~Guard() { flag_ = false; }
        bool& flag_;
    };

    // The colour is only compared. A colour change also reapplies the strikeout format. The format
    // is merged into all existing text and into the typing format, so newly typed characters
    // match.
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

    // Drops signals raised during apply and format changes that leave the plain text the same. A
    // real edit rewraps the text, writes the binding if one is given, then calls onUserEdit.
    void textChanged() {
        if (applying_)
            return;
        QString now = edit_->toPlainText();
        if (now == lastText_)
            return;  // a format change, not an edit
        lastText_ = now;
        edit_->wrapFor(now);
        std::string value = now.toStdString();
        if (options_.text)
            options_.text.set(value);
        if (options_.onUserEdit)
            options_.onUserEdit(value);
    }

    WrappingTextEdit* edit_;
    TextEditorOptions options_;
    QString lastText_;
    bool applying_ = false;
    bool struck_ = false;
    QColor struckColor_;
};

}  // namespace

// Lays out a throwaway document with the editor's font, margin and wrap rule. setTextWidth covers
// the margins, so a textWidth of 200 with margin 4 becomes 208. A negative width counts as 0, and
// the height is rounded up to whole pixels.
double textEditorHeight(const std::string& text, const Font& font, double textWidth,
                        double margin) {
    QTextDocument document;
    document.setDefaultFont(font.qfont());
    document.setDocumentMargin(margin);
    QString content = toQt(text);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(wrapModeFor(content));
    document.setDefaultTextOption(option);
    document.setPlainText(content);
    document.setTextWidth(std::max(0.0, textWidth) + 2 * margin);
    return std::ceil(document.size().height());
}

Element TextEditor(TextEditorOptions options) {
    // The first lambda builds the control once. The second applies the captured options on each
    // update, with first true only on the initial one.
    return Hosted<EditorControl>(
        [](QWidget* parent) { return std::make_unique<EditorControl>(parent); },
        [options = std::move(options)](EditorControl& control, bool first) {
            control.apply(options, first);
        },
        {.idealSize = {100, 40}});
}

}  // namespace ui
