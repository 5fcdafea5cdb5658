#include "Tallowmark/bridges/YYTextView.hpp"

#include "Tallowmark/bridges/UIFont.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/TextEditor.hpp"

namespace tallowmark {

YYTextView::YYTextView(Inputs inputs, bool isModify, bool isList, bool isAdd)
    : inputs_(std::move(inputs)), isModify_(isModify), isList_(isList), isAdd_(isAdd) {}

void YYTextView::update() {
    const Inputs& in = inputs_;
    if (!in.todoItem.text.empty() && !(*isModify_ && !shown_->empty())) {
        std::string fromRow = *isModify_ ? in.todoItem.text : in.todoitem_ClassText;
        if (fromRow != *shown_)
            shown_.set(fromRow);
    }
    // A new row asks for the focus once: the reset runs after this evaluation.
    auto resetAdd = [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock() && *isAdd_)
            isAdd_.set(false);
    };
    color_ = in.configuration.textColor;
    struck_ = false;
    if (*isList_) {
        if (*isAdd_)
            foundation::MainQueue::async(resetAdd);
        if (!in.strtext.empty()) {
            if (in.strtext != *shown_)
                shown_.set(in.strtext);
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
    ui::TextEditorOptions options;
    options.text = ui::Binding<std::string>([this] { return *shown_; },
                                            [this](std::string typed) { shown_.set(typed); });
    options.focused = focused_.binding();
    // In list mode the line always uses the row font, whatever the configuration says.
    options.font = *isList_ ? uiFont(uiFontPingFang17()) : inputs_.configuration.font;
    options.textColor = color_;
    options.background = inputs_.configuration.backgroundColor;
    options.editable = inputs_.configuration.isCanEdit;
    // A desktop scroll bar stays on screen, unlike a phone's indicator: a read-only bubble,
    // which is sized to its text, shows none.
    options.scrollEnabled = inputs_.configuration.isScrollEnabled;
    options.strikethrough = struck_;
    ui::Binding<std::string> callerText = inputs_.text;
    options.onUserEdit = [callerText](const std::string& typed) { callerText.set(typed); };
    return ui::TextEditor(std::move(options)).accessibilityIdentifier("YYTextView");
}

}  // namespace tallowmark
