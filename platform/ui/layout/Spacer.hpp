#pragma once
// Spacer: along its stack's axis from minLength (nullopt → 8) to infinity, nothing across.
// Divider: one pixel across its stack's axis, the proposal along the other.

#include <optional>

#include "platform/ui/core/Element.hpp"

namespace ui {

Element Spacer(std::optional<double> minLength = std::nullopt);
Element Divider();

}  // namespace ui
