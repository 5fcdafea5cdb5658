#pragma once
// The ICU time of a date. ICU's calendars name days only between about 5.8 million years before
// and after 1970; a date beyond (or not a number, taken as the earliest) is brought to that range
// first, so that every date has a day and converting it stays defined.

#include <unicode/utypes.h>

#include <algorithm>
#include <cmath>

#include "platform/foundation/Date.hpp"

namespace foundation {

constexpr UDate kEarliestIcuMillis = -184303902528000000.0;
constexpr UDate kLatestIcuMillis = 183882168921600000.0;

inline UDate icuMillis(Date date) {
    double millis = date.unixTime() * 1000.0;
    if (std::isnan(millis))
        return kEarliestIcuMillis;
    return std::clamp(millis, kEarliestIcuMillis, kLatestIcuMillis);
}

}  // namespace foundation
