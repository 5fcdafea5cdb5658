#pragma once
// The round check box of bulk selection: a tappable symbol that flips the bound Boolean, drawn
// in the colour around it.

#include <optional>
#include <string>

#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/State.hpp"

namespace tallowmark {

struct CheckBoxForSelect {
    struct CheckBoxStyle {
        enum class CheckBoxShape { circle, square };
        CheckBoxShape shape = CheckBoxShape::circle;

        static std::string rawValue(CheckBoxShape shape);
        static std::optional<CheckBoxShape> shapeFrom(const std::string& raw);
        // "checkmark.circle.fill" while on, "circle" while off (and the same for squares).
        std::string symbolName(bool on) const;
    };

    ui::Binding<bool> isOK;
    CheckBoxStyle style{};

    ui::Element element() const;
};

}  // namespace tallowmark
