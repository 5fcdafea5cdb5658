/*
 * Hosts a search bar built from Qt widgets: a line edit that paints its own rounded field and
 * shows a magnifier, optional token chips before it, and a cancel button after it. Each update
 * calls apply, which restyles the widgets only where the options differ, and the token variant
 * also calls applyTokens. The user's typing goes back through the text binding. Return and the
 * cancel button call resignFocus and then run their callbacks.
 */
#include "platform/ui/controls/SearchField.hpp"
#include "platform/ui/controls/SearchTokens.hpp"

#include <QAction>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <cmath>

#include "platform/ui/drawing/Assets.hpp"
#include "platform/ui/hosted/HostedNode.hpp"

namespace ui {

namespace {

// A line edit that tells input methods (on-screen keyboards) which Enter key to show.
class SearchLine : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;
    // updateMicroFocus makes the input method ask for ImEnterKeyType again, so a changed key shows
    // without refocusing.
    void setEnterKey(Qt::EnterKeyType key) {
        enterKey = key;
        updateMicroFocus(Qt::ImEnterKeyType);
    }
    Qt::EnterKeyType enterKey = Qt::EnterKeyDefault;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        if (query == Qt::ImEnterKeyType)
            return int(enterKey);
        return QLineEdit::inputMethodQuery(query);
    }

    void setFieldColour(const QColor& colour) {
        if (colour == fieldColour_)
            return;
        fieldColour_ = colour;
        field_ = QImage();
        update();
    }

  protected:
    // The field is repainted with whatever scrolls behind it. Its rounded outline, filled anew,
    // has enough spans that Qt's raster engine hands the fill to its thread pool and waits for
    // it, and a pool thread can be late; drawn once per size, colour and pixel density, it is
    // copied instead.
    void paintEvent(QPaintEvent* event) override {
        {
            // The painter is scoped to end before QLineEdit::paintEvent opens its own painter on
            // the same widget, since a widget can have only one active painter at a time.
            QPainter painter(this);
            // The painter's scale, not the widget's: a snapshot draws at a density of its own.
            painter.drawImage(QPointF(0, 0), field(std::abs(painter.deviceTransform().m11())));
        }
        QLineEdit::paintEvent(event);
    }

  private:
    static constexpr double kFieldRadius = 10;

    const QImage& field(double ratio) {
        // The cache is keyed on device pixels: a 200 × 36 field at ratio 2 is a 400 × 72 image. A
        // change of size or ratio redraws it, and setFieldColour clears it when the colour
        // changes.
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (field_.size() == pixels && field_.devicePixelRatio() == ratio)
            return field_;
        field_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        field_.setDevicePixelRatio(ratio);
        field_.fill(Qt::transparent);
        QPainter painter(&field_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fieldColour_);
        // rect() is in logical units, and the image's device pixel ratio scales the drawing to its
        // pixels.
        painter.drawRoundedRect(QRectF(rect()), kFieldRadius, kFieldRadius);
        return field_;
    }

    QColor fieldColour_ = Qt::transparent;
    QImage field_;
};

class SearchControl : public HostedWidget {
  public:
    explicit SearchControl(QWidget* parent) : HostedWidget(new QWidget(parent)) {
        QWidget* box_ = widget();
        box_->setObjectName("searchBar");
        box_->setAttribute(Qt::WA_StyledBackground);
        auto* layout = new QHBoxLayout(box_);
        layout->setContentsMargins(8, 0, 8, 0);
        layout->setSpacing(8);
        line_ = new SearchLine(box_);
        // The clear button shows only beside text; it is made with the first text, as its icon
        // is looked up in the icon theme, a dear part of a start that shows no search yet.
        QObject::connect(line_, &QLineEdit::textChanged, [this](const QString& text) {
            if (!text.isEmpty() && !line_->isClearButtonEnabled())
                line_->setClearButtonEnabled(true);
        });
        line_->setFrame(false);
        // The leading action starts with an empty icon; showGlass sets the real one once a colour
        // is known.
        glass_ = line_->addAction(QIcon(), QLineEdit::LeadingPosition);
        cancel_ = new QPushButton(box_);
        cancel_->setFlat(true);
        // With NoFocus, clicking the button does not take the focus away from the line.
        cancel_->setFocusPolicy(Qt::NoFocus);
        cancel_->hide();  // until the options say otherwise
        layout->addWidget(line_, 1);
        layout->addWidget(cancel_);
        QObject::connect(line_, &QLineEdit::textEdited, [this](const QString& text) {
            // Only user edits (textEdited) write the binding. Text set by apply does not emit this
            // signal, so updates are not echoed back.
            if (options_.text)
                options_.text.set(text.toStdString());
        });
        QObject::connect(line_, &QLineEdit::returnPressed, [this] {
            // With returnKeyNeedsText, Return on an empty field does nothing at all; the field
            // does not even give up focus.
            if (options_.returnKeyNeedsText && line_->text().isEmpty())
                return;
            // The callback is held in a local, so it still runs if resigning focus leads to an
            // apply that replaces options_.
            auto commit = options_.onCommit;
            resignFocus();
            if (commit)
                commit();
        });
        QObject::connect(cancel_, &QPushButton::clicked, [this] {
            auto cancel = options_.onCancel;
            resignFocus();
            if (cancel)
                cancel();
        });
    }
    QWidget* focusTarget() const override { return line_; }
    std::vector<std::string> tokens() const {
        std::vector<std::string> texts;
        for (QLabel* chip : chips_)
            texts.push_back(chip->property(kTokenText).toString().toStdString());
        return texts;
    }
    QWidget* cancelButton() const override { return cancel_; }
    std::string content() const override { return line_->text().toStdString(); }
    QLineEdit* line() const { return line_; }
    QPushButton* cancel() const { return cancel_; }

    // Reports the start and end of editing through onEditingChanged, then shows or hides a cancel
    // button that follows editing.
    void focusChanged(bool focused) override {
        if (options_.onEditingChanged)
            options_.onEditingChanged(focused);
        updateCancel();
    }

    void apply(const SearchFieldOptions& options, bool first) {
        options_ = options;
        // The font and height change only when the font differs. A font line height of 20.3 gives
        // ceil 21 + 16 = 37 points.
        if (line_->font() != options.font.qfont()) {
            line_->setFont(options.font.qfont());
            // Room for the text and the field's own padding.
            line_->setFixedHeight(int(std::ceil(QFontMetricsF(options.font.qfont()).height())) +
                                  16);
        }
        QColor text = options.textColor ? options.textColor->resolve() : Color::label().resolve();
        QColor field = options.fieldBackground ? options.fieldBackground->resolve()
                                               : Color::rgb(118, 118, 128, 0.12).resolve();
        // The style draws no background: the line paints its own rounded field.
        QString css =
            QString("QLineEdit{background:transparent;color:%1;border:none;padding:6px 4px;}")
                .arg(colorCss(text));
        if (line_->styleSheet() != css)
            line_->setStyleSheet(css);
        line_->setFieldColour(field);
        showGlass(Color::secondaryLabel().resolve());
        Qt::EnterKeyType enterKey =
            options.returnKey == ReturnKey::search ? Qt::EnterKeySearch : Qt::EnterKeyDefault;
        if (line_->enterKey != enterKey)
            line_->setEnterKey(enterKey);
        // A prominent bar gets a grey background on the outer box; otherwise the box's style sheet
        // is cleared.
        QString bar = options.prominent ? QString("QWidget#searchBar{background:%1;}")
                                              .arg(colorCss(Color::rgb(201, 201, 206).resolve()))
                                        : QString();
        if (widget()->styleSheet() != bar)
            widget()->setStyleSheet(bar);
        if (line_->placeholderText() != toQt(options.placeholder))
            line_->setPlaceholderText(toQt(options.placeholder));
        cancel_->setText(toQt(options.cancelTitle));
        // The text is set only when the binding differs from the line, because setText moves the
        // caret and would disturb typing.
        if (options.text && line_->text() != toQt(options.text.get()))
            line_->setText(toQt(options.text.get()));
        followFocus(options.focused, first);
        updateCancel();
    }

  private:
    static constexpr const char* kTokenText = "tokenText";

    // The magnifier in the field's own label colour, so that it shows on either appearance.
    void showGlass(const QColor& colour) {
        if (colour == glassColour_)
            return;
        glassColour_ = colour;
        // The symbol is drawn 24 points wide inside a 32-pixel square. SourceIn then recolours
        // every drawn pixel with the given colour while keeping its alpha. Without the symbol, the
        // icon stays transparent.
        QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        if (auto glass = Assets::symbol("magnifyingglass")) {
            QPainter painter(&icon);
            painter.setRenderHint(QPainter::Antialiasing);
            glass->draw(painter, QRectF(4, 4, 24, 24));
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(icon.rect(), colour);
        }
        glass_->setIcon(QIcon(QPixmap::fromImage(icon)));
    }

  public:
    // Replaced only when their texts differ, so that equal tokens keep their chips.
    void applyTokens(const std::vector<std::string>& wanted) {
        QColor text = options_.textColor ? options_.textColor->resolve() : Color::label().resolve();
        // Compares against the texts stored on the chips. Going from ["a","b"] to ["a","b"] keeps
        // both chips; going from ["a","b"] to ["a"] deletes both and makes one new chip.
        if (wanted != tokens()) {
            for (QLabel* chip : chips_)
                delete chip;
            chips_.clear();
            auto* layout = static_cast<QHBoxLayout*>(widget()->layout());
            for (const std::string& token : wanted) {
                auto* chip = new QLabel(toQt(token), widget());
                chip->setObjectName("searchToken");
                chip->setProperty(kTokenText, toQt(token));
                // Chips are inserted at indexes 0, 1, …, so they sit before the line edit and
                // cancel button, in the order given.
                layout->insertWidget(int(chips_.size()), chip);
                chips_.push_back(chip);
            }
        }
        // The style is checked on every call, even when the tokens are unchanged, so a new text
        // colour reaches existing chips.
        QString css = QString("QLabel{background:%1;color:%2;border-radius:6px;padding:2px 6px;}")
                          .arg(colorCss(Color::rgb(118, 118, 128, 0.24).resolve()), colorCss(text));
        for (QLabel* chip : chips_) {
            if (chip->styleSheet() != css)
                chip->setStyleSheet(css);
        }
    }

  private:
    void updateCancel() {
        // With neither option set, the button's visibility is left as it is. A set
        // showsCancelButton decides on its own; otherwise the button follows isFocused().
        if (!options_.showsCancelButton && !options_.cancelButtonFollowsEditing)
            return;
        bool shown = options_.showsCancelButton.value_or(isFocused());
        cancel_->setVisible(shown);
    }

    SearchLine* line_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::vector<QLabel*> chips_;
    QAction* glass_ = nullptr;
    QColor glassColour_;
    SearchFieldOptions options_;
};

}  // namespace

// Absent tokens become an empty list, which removes any chips already shown.
Element SearchField(SearchFieldOptions options, std::optional<std::vector<std::string>> tokens) {
    return Hosted<SearchControl>(
        [](QWidget* parent) { return std::make_unique<SearchControl>(parent); },
        [options = std::move(options), tokens = std::move(tokens)](SearchControl& control,
                                                                   bool first) {
            control.apply(options, first);
            control.applyTokens(tokens.value_or(std::vector<std::string>{}));
        },
        {.idealSize = {200, 44}});
}

// This variant never calls applyTokens, so it shows no chips.
Element SearchField(SearchFieldOptions options) {
    return Hosted<SearchControl>(
        [](QWidget* parent) { return std::make_unique<SearchControl>(parent); },
        [options = std::move(options)](SearchControl& control, bool first) {
            control.apply(options, first);
        },
        {.idealSize = {200, 44}});
}

}  // namespace ui
