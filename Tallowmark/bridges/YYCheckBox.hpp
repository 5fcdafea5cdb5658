#pragma once
// The check box of a to-do row: a 32 × 32 picture toggle. Our picture names read the other way
// round from their use: "Todo_Uncheck" is drawn while the box is on.

#include <optional>
#include <string>

#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/State.hpp"

namespace tallowmark {

struct YYCheckBox {
    struct CheckBoxToggleStyle {
        enum class CheckBoxShape { circle, square };
        CheckBoxShape shape = CheckBoxShape::square;
    };
    using CheckBoxShape = CheckBoxToggleStyle::CheckBoxShape;

    static std::string rawValue(CheckBoxShape shape);
    static std::optional<CheckBoxShape> shapeFromRawValue(const std::string& raw);
    // The picture drawn for a state.
    static const char* pictureFor(bool isOn) { return isOn ? "Todo_Uncheck" : "Todo_Check"; }

    ui::Binding<bool> isOK;
    bool isEditMode = false;  // carried; a tap flips the box in every mode

    ui::Element element() const;
};

}  // namespace tallowmark
