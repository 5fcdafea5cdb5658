#pragma once
// A hosted multi-line Qt text editor. The editor shows `text.get()` whenever that differs from
// its content (so the caret is not disturbed while typing) and writes user edits through
// `text.set()`; onUserEdit runs for user edits only, never for text set here.
// Focus: `focused` follows the editor (taps, focus changes) and moves it when set.

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/Font.hpp"
#include "platform/ui/core/State.hpp"

namespace ui {

struct TextEditorOptions {
    Binding<std::string> text{};
    Binding<bool> focused{};  // optional
    std::string placeholder{};
    Font font = Font::body();
    std::optional<Color> textColor{};  // default: label colour
    Color background = Color::clear();
    bool editable = true;
    bool scrollEnabled = true;
    bool strikethrough = false;
    bool focusOnAppear = false;  // take the focus when first shown with no text
    double margin = 4;           // around the text, inside the view
    std::function<void(const std::string&)> onUserEdit{};
};

Element TextEditor(TextEditorOptions options);

// The height an editor needs to show `text` whole, every line of it, when its lines wrap at
// `textWidth`: the lines as the editor lays them out plus its margin above and below.
double textEditorHeight(const std::string& text, const Font& font, double textWidth,
                        double margin = TextEditorOptions{}.margin);

}  // namespace ui
