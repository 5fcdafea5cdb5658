/*
 * Converts the check box shape to and from its string form and turns the bound Boolean into a
 * tappable system symbol that flips it.
 */
#include "Tallowmark/app/CheckBoxForSelect.hpp"

#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/drawing/Image.hpp"

namespace tallowmark {

std::string CheckBoxForSelect::CheckBoxStyle::rawValue(CheckBoxShape shape) {
    return shape == CheckBoxShape::circle ? "circle" : "square";
}

std::optional<CheckBoxForSelect::CheckBoxStyle::CheckBoxShape>
CheckBoxForSelect::CheckBoxStyle::shapeFrom(const std::string& raw) {
    // Any other string gives nullopt rather than a default shape.
    if (raw == "circle")
        return CheckBoxShape::circle;
    if (raw == "square")
        return CheckBoxShape::square;
    return std::nullopt;
}

std::string CheckBoxForSelect::CheckBoxStyle::symbolName(bool on) const {
    return on ? "checkmark." + rawValue(shape) + ".fill" : rawValue(shape);
}

ui::Element CheckBoxForSelect::element() const {
    const bool on = isOK.get();
    // The action reads the bound value when tapped, not the `on` read at build time, and writes
    // back its negation.
    return ui::Button(ui::Image::system(style.symbolName(on)).resizable().scaledToFit(),
                      [isOK = isOK] { isOK.set(!isOK.get()); });
}

}  // namespace tallowmark
