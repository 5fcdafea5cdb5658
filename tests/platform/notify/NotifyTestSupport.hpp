/*
 * Builds local-calendar dates, their text form and notification requests for the notify tests.
 * once and daily leave unset match fields empty, and reminder wraps components in a request whose
 * content carries the dd3.wav sound, with repeats off and an empty subtitle unless given.
 */
#pragma once
// Local dates and requests for the notification tests.

#include <string>

#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/DateFormat.hpp"
#include "platform/notify/Request.hpp"

namespace notifytest {

inline foundation::Date localDate(int year, int month, int day, int hour = 0, int minute = 0,
                                  int second = 0) {
    // The calendar result is dereferenced unchecked, so callers must pass a date that exists in
    // the current calendar.
    return *foundation::Calendar::current().date({year, month, day, hour, minute, second, {}});
}

inline std::string localText(foundation::Date date) {
    return foundation::formatDate(date, "yyyy-MM-dd HH:mm:ss");
}

inline notify::MatchComponents once(int year, int month, int day, int hour, int minute) {
    return {year, month, day, hour, minute, {}, {}};
}

inline notify::MatchComponents daily(int hour, int minute) {
    return {{}, {}, {}, hour, minute, {}, {}};
}

inline notify::Request reminder(std::string identifier, std::string title,
                                notify::MatchComponents components, bool repeats = false,
                                std::string subtitle = "") {
    return {std::move(identifier),
            {std::move(title), std::move(subtitle), "dd3.wav"},
            {components, repeats}};
}

}  // namespace notifytest
