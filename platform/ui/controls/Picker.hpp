#pragma once
// Choices: a picker of one option among texts (segmented, wheel or list style) and a hosted
// date-and-time picker. Both write the user's choice through their binding.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/State.hpp"

namespace ui {

enum class PickerStyle { segmented, wheel, list };
inline constexpr double wheelRowHeight = 32;

// `selection` is an index into `options`; taps choose, a wheel also turns with vertical drags
// (one row per 32 points).
Element Picker(Binding<int> selection, std::vector<std::string> options,
               PickerStyle style = PickerStyle::segmented);

struct DatePickerOptions {
    Binding<double> date{};  // seconds since 1970, local time shown
    bool showsDate = true;
    bool showsTime = true;
    std::optional<double> minimum{};  // the earliest selectable time
};

// A hosted Qt date-time editor (steps with the arrow keys and the wheel, a calendar pop-up for
// the date). Changes made by code are shown, not reported.
Element DatePicker(DatePickerOptions options);

}  // namespace ui
