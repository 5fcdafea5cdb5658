#pragma once
// The search field with tokens shown before its text, in order (the chips of a token field).
// Without tokens (nothing given) the field holds none; equal tokens are left as they are.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/SearchField.hpp"

namespace ui {

Element SearchField(SearchFieldOptions options, std::optional<std::vector<std::string>> tokens);

}  // namespace ui
