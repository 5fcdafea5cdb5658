#pragma once
// One button of a swipe row's side.

#include <optional>
#include <string>

#include "Tallowmark/swipe/SwipeButtonStyle.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

struct SwipeCellButton {
    SwipeButtonStyle buttonStyle = SwipeButtonStyle::title;
    std::optional<std::string> title{};        // a localization key
    std::optional<std::string> systemImage{};  // a symbol name
    ui::Color titleColor = ui::Color::white();
    ui::Color imageColor = ui::Color::white();
    ui::Action<ui::Element()> view{};  // the label of a `view` button
    ui::Color backgroundColor = ui::Color::clear();
    ui::Action<void()> action{};
    bool feedback = false;  // play the row style's button vibration on a tap

    bool operator==(const SwipeCellButton&) const = default;
};

}  // namespace tallowmark
