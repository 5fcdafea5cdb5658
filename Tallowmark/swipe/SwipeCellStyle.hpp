#pragma once
// The thresholds and feel of a swipe row.

#include <optional>

#include "Tallowmark/swipe/Vibration.hpp"
#include "platform/ui/core/Geometry.hpp"

namespace tallowmark {

struct SwipeCellStyle {
    // Beyond this drag a destructive side takes over; the side's width plus 70 when larger.
    double destructiveWidth = 220;
    double dismissWidth = 30;  // drag that closes an open row
    double appearWidth = 30;   // drag that opens a closed row
    ui::Alignment alignment = ui::Alignment::leading;
    Vibration vibrationForButton = Vibration::soft;
    Vibration vibrationForDestructive = Vibration::medium;
    std::optional<double> autoResetTime;  // seconds an open row stays open by itself

    static SwipeCellStyle defaultStyle() { return {}; }

    bool operator==(const SwipeCellStyle&) const = default;
};

}  // namespace tallowmark
