#pragma once
// A hosted multi-line text view for to-do rows and text bubbles. It is not a controlled field:
// the caller's text binding only receives what the user types. What it shows is decided at each
// evaluation from the row handed in and, in list mode, from the fixed text `strtext`, restyled
// as an open line or a finished (struck through, grey) one.

#include <functional>
#include <optional>
#include <string>

#include "Tallowmark/model/TodoItem.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Font.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

struct YYTextViewConfiguration {
    ui::Font font;
    ui::Color textColor;
    ui::Color backgroundColor = ui::Color::clear();
    bool isCanEdit = true;
    bool isScrollEnabled = true;  // false: no scroll bar (the text is sized to fit)
    double textInset = 4;         // around the text; 0 where the caller sized the view to it
    bool operator==(const YYTextViewConfiguration&) const = default;
};

// What the caller hands in each time it builds the view (View::embed).
struct YYTextViewInputs {
    ui::Binding<std::string> text;
    ui::Binding<bool> isDel;
    YYTextViewConfiguration configuration;
    TodoItem todoItem;
    std::string strtext;
    std::string todoitem_ClassText;  // the row mirror's current text
    bool operator==(const YYTextViewInputs&) const = default;
};

class YYTextView : public ui::ViewWith<YYTextViewInputs> {
  public:
    using Configuration = YYTextViewConfiguration;

    // `isModify`, `isList` and `isAdd` only seed the view's own state.
    YYTextView(Inputs inputs, bool isModify, bool isList, bool isAdd);

    ui::Element body() override;

    // What the text view shows, and how, after the last evaluation.
    const std::string& shownText() const { return displayed_ ? *displayed_ : shown_.get(); }
    bool shownStruckThrough() const { return struck_; }
    std::optional<ui::Color> shownColor() const { return color_; }
    bool isAdd() const { return isAdd_.get(); }

  private:
    void update();
    ui::Element readOnlyText(const ui::Font& font);

    ui::State<std::string> shown_;
    ui::State<bool> isModify_;
    ui::State<bool> isList_;
    ui::State<bool> isAdd_;
    ui::State<bool> focused_{false};
    std::optional<std::string> displayed_;  // the fixed text of a list line, when it has one
    bool struck_ = false;
    std::optional<ui::Color> color_;
};

}  // namespace tallowmark
