#pragma once
// A trigger that fires when the local date and time match the components it was given, in the
// user's time zone (Gregorian calendar). Components left out match any value when a smaller one
// is given ("minute 30" fires every hour at :30) and take their smallest value otherwise ("hour 9"
// fires at 09:00:00). Weekdays count from 1 (Sunday) to 7 (Saturday).

#include <optional>
#include <string>

#include "platform/foundation/Date.hpp"

namespace notify {

struct MatchComponents {
    std::optional<int> year;
    std::optional<int> month;  // 1-12
    std::optional<int> day;    // 1-31
    std::optional<int> hour;
    std::optional<int> minute;
    std::optional<int> second;
    std::optional<int> weekday;  // 1 Sunday ... 7 Saturday

    bool operator==(const MatchComponents&) const = default;
    bool empty() const { return *this == MatchComponents{}; }
};

struct CalendarTrigger {
    MatchComponents components;
    bool repeats = false;

    bool operator==(const CalendarTrigger&) const = default;

    // The first matching moment strictly after `after`, or nothing when no moment matches any
    // more (a one-off trigger whose time has passed, 30 February).
    std::optional<foundation::Date> nextDate(foundation::Date after) const;
    // Why the components can never match, or "" when they can.
    std::string invalidReason() const;
};

}  // namespace notify
