#include "Tallowmark/bridges/YYTextView.hpp"

#include "Tallowmark/bridges/UIFont.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/controls/TextEditor.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Text.hpp"

namespace tallowmark {

YYTextView::YYTextView(Inputs inputs, bool isModify, bool isList, bool isAdd)
    : ViewWith(std::move(inputs)), isModify_(isModify), isList_(isList), isAdd_(isAdd) {}

void YYTextView::update() {
    const Inputs& in = inputs();
    displayed_.reset();
    if (!in.todoItem.text.empty() && !(*isModify_ && !shown_->empty())) {
        std::string fromRow = *isModify_ ? in.todoItem.text : in.todoitem_ClassText;
        if (fromRow != *shown_)
            shown_.set(fromRow);
        // A line shown again from its row is the caller's line too: what is on screen is what
        // gets saved.
        if (fromRow != in.text.get()) {
            foundation::MainQueue::async([text = in.text, fromRow, alive = alive()] {
                if (!alive.expired() && text.get() != fromRow)
                    text.set(fromRow);
            });
        }
    }
    // A new row asks for the focus once: the reset runs after this evaluation.
    auto resetAdd = [this, alive = alive()] {
        if (!alive.expired() && *isAdd_)
            isAdd_.set(false);
    };
    color_ = in.configuration.textColor;
    struck_ = false;
    if (*isList_) {
        if (*isAdd_)
            foundation::MainQueue::async(resetAdd);
        if (!in.strtext.empty()) {
            // The fixed text is shown as it comes: copying it into the state would evaluate
            // the view a second time.
            displayed_ = in.strtext;
            color_ = ui::Color::named("Color_Black_White");
        } else if (in.isDel.get()) {
            struck_ = true;
            color_ = ui::Color::gray();
        } else {
            color_ = ui::Color::named("Color_Black_White");
        }
    } else {
        if (shown_->empty() && *isAdd_ && !*focused_)
            focused_.set(true);
        if (*isAdd_)
            foundation::MainQueue::async(resetAdd);
    }
}

ui::Element YYTextView::body() {
    update();
    // In list mode the line always uses the row font, whatever the configuration says.
    ui::Font font = *isList_ ? uiFont(uiFontPingFang17()) : inputs().configuration.font;
    if (!inputs().configuration.isCanEdit)
        return readOnlyText(font);
    ui::TextEditorOptions options;
    options.text = ui::Binding<std::string>([this] { return shownText(); },
                                            [this](std::string typed) { shown_.set(typed); });
    options.focused = focused_.binding();
    options.font = font;
    options.textColor = color_;
    options.background = inputs().configuration.backgroundColor;
    options.editable = true;
    // A desktop scroll bar stays on screen, unlike a phone's indicator: it shows only where
    // the caller lets the text scroll.
    options.scrollEnabled = inputs().configuration.isScrollEnabled;
    options.strikethrough = struck_;
    options.margin = inputs().configuration.textInset;
    ui::Binding<std::string> callerText = inputs().text;
    options.onUserEdit = [callerText](const std::string& typed) { callerText.set(typed); };
    return ui::TextEditor(std::move(options)).accessibilityIdentifier("YYTextView");
}

// A text view nobody can type into is drawn as text: taps and the wheel then reach the
// gestures and the list around it, as they would through a read-only view on a phone.
ui::Element YYTextView::readOnlyText(const ui::Font& font) {
    ui::Color colour = color_.value_or(ui::Color::label());
    ui::FrameLimits fill;
    fill.maxWidth = ui::infinity;
    fill.maxHeight = ui::infinity;
    fill.alignment = ui::Alignment::topLeading;
    return ui::Text(shownText())
        .font(font)
        .foregroundColor(colour)
        .strikethrough(struck_, colour)
        .frame(fill)
        .background(ui::Fill(inputs().configuration.backgroundColor))
        .accessibilityIdentifier("YYTextView");
}
}  // namespace tallowmark
