#pragma once
// The button that Escape presses: a cover's Cancel, Close or Done, so that the key leaves a
// window-filling panel as its own way out does (whatever that button saves or drops first).
//     ui::cancelAction(Button(Text("Cancel"), [this] { cancel(); }))
// Escape presses it while its layer is on top and nothing there answers the key itself (a sheet,
// an alert and a menu do); a disabled button is not pressed.

#include "platform/ui/core/Element.hpp"

namespace ui {

Element cancelAction(Element button);

}  // namespace ui
