#pragma once
// Buttons, toggles and menus.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/State.hpp"

namespace ui {

// A tappable label; .disabled() greys it and ignores taps. A button's whole frame takes touches.
Element Button(Element label, std::function<void()> action);
Element Button(const std::string& title, std::function<void()> action);

// A switch (51 × 31) after the label; with pictures, the picture of the state is the control.
struct ToggleStyle {
    std::string onPicture{};  // "" → switch style
    std::string offPicture{};
};
Element Toggle(Binding<bool> isOn, Element label = {}, ToggleStyle style = {});

struct MenuItem {
    std::string title{};
    std::string picture{};  // asset or "" for none
    std::function<void()> action{};
    bool destructive = false;
};
// Borderless-button style: the label taps open a list of items drawn over the window; choosing
// an item runs it, tapping elsewhere closes the list.
Element Menu(Element label, std::vector<MenuItem> items);

}  // namespace ui
