#pragma once
// Progress views.
//     ProgressView()                      // a spinner, 20 × 20, turning while it is on screen
//     ProgressView(0.4)                   // a bar across the proposed width, 40 % filled
//     ProgressView(bytesDone, bytesTotal)
// The spinner steps one spoke every twelfth of a second on the main queue's clock, and only
// while it is drawn: a window without a spinner on screen is not woken. The bar's value is
// clamped to [0, total]; a total of 0 or less, or a value that is not a number, shows empty.
// The filled part takes the foreground colour (blue by default).

#include "platform/ui/core/Element.hpp"

namespace ui {

Element ProgressView();
Element ProgressView(double value, double total = 1.0);

// The fraction a bar shows for value and total (0 to 1).
double progressFraction(double value, double total);

}  // namespace ui
