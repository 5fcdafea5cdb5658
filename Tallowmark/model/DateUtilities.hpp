#pragma once
// Ordering and day stepping of date components through one shared copy of the current calendar.
// Components that form no date count as the distant future.

#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Date.hpp"

namespace tallowmark {

// A copy of the current calendar taken on first use; later changes of the settings are not seen.
const foundation::Calendar& sharedCalendar();

bool isBefore(const foundation::DateComponents& a, const foundation::DateComponents& b);
inline bool isAfter(const foundation::DateComponents& a, const foundation::DateComponents& b) {
    return isBefore(b, a);
}
inline bool isAtOrBefore(const foundation::DateComponents& a, const foundation::DateComponents& b) {
    return !isBefore(b, a);
}
inline bool isAtOrAfter(const foundation::DateComponents& a, const foundation::DateComponents& b) {
    return !isBefore(a, b);
}

// Year, month and day of the date `days` whole days after `c`; `c` itself when that gives no date.
foundation::DateComponents advancedByDays(const foundation::DateComponents& c, int days);
// Whole days from b's date to a's date; 0 when the calendar cannot tell.
long distanceInDays(const foundation::DateComponents& a, const foundation::DateComponents& b);

}  // namespace tallowmark
