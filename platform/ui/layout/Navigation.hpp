#pragma once
// A navigation container with an inline title bar (44 points below the status bar) holding a
// centred title and leading and trailing items; the content fills the rest.

#include <string>

#include "platform/ui/core/Element.hpp"

namespace ui {

struct NavigationBar {
    std::string title{};
    Element leading{};
    Element trailing{};
    std::optional<Color> background{};  // nullopt: transparent over the content's background
};
inline constexpr double navigationBarHeight = 44;

Element NavigationStack(NavigationBar bar, Element content);

}  // namespace ui
