/*
 * Maps the check box shape to and from its stored word and builds the row's 32 × 32 toggle.
 */
#include "Tallowmark/bridges/YYCheckBox.hpp"

#include "platform/ui/controls/Controls.hpp"

namespace tallowmark {

std::string YYCheckBox::rawValue(CheckBoxShape shape) {
    // Every shape but circle is written as "square".
    return shape == CheckBoxShape::circle ? "circle" : "square";
}

std::optional<YYCheckBox::CheckBoxShape> YYCheckBox::shapeFromRawValue(const std::string& raw) {
    // Matching is exact: "Circle" or "" gives nothing rather than a default shape.
    if (raw == "circle")
        return CheckBoxShape::circle;
    if (raw == "square")
        return CheckBoxShape::square;
    return std::nullopt;
}

ui::Element YYCheckBox::element() const {
    // The toggle flips isOK directly.
    ui::ToggleStyle style{.onPicture = pictureFor(true), .offPicture = pictureFor(false)};
    return ui::Toggle(isOK, {}, style).frame(32, 32).accessibilityIdentifier("todo.check");
}

}  // namespace tallowmark
