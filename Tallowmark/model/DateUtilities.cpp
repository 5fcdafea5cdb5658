/*
 * Compares and steps calendar components by forming each into a date with one calendar, copied
 * once from the current calendar. Components that give no date are treated as the distant future.
 */
#include "Tallowmark/model/DateUtilities.hpp"

namespace tallowmark {

namespace {

foundation::Date formed(const foundation::Calendar& calendar, const foundation::DateComponents& c) {
    // Mapping failures to the distant future makes invalid components sort after every real date
    // in isBefore.
    return calendar.date(c).value_or(foundation::Date::distantFuture());
}

}  // namespace

const foundation::Calendar& sharedCalendar() {
    static const foundation::Calendar calendar = foundation::Calendar::current();
    return calendar;
}

bool isBefore(const foundation::DateComponents& a, const foundation::DateComponents& b) {
    foundation::Calendar calendar = sharedCalendar();
    return formed(calendar, a) < formed(calendar, b);
}

foundation::DateComponents advancedByDays(const foundation::DateComponents& c, int days) {
    foundation::Calendar calendar = sharedCalendar();
    auto next = calendar.addingDays(formed(calendar, c), days);
    if (!next)
        return c;
    return calendar.yearMonthDay(*next);
}

long distanceInDays(const foundation::DateComponents& a, const foundation::DateComponents& b) {
    foundation::Calendar calendar = sharedCalendar();
    // The arguments go to daysBetween as (b, a), so a later `a` gives a positive count; for
    // example, a on 5 March and b on 2 March give 3.
    return calendar.daysBetween(formed(calendar, b), formed(calendar, a)).value_or(0);
}

}  // namespace tallowmark
