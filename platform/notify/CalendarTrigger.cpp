/*
 * Finds the next local moment that matches a set of calendar components by walking forward day by
 * day from the local date of the start instant, testing each day against the date fields and then
 * trying hours, minutes and seconds in ascending order. ICU's Gregorian calendar in the default
 * time zone converts between instants and local fields in both directions; nextDate reuses one
 * calendar object for every conversion, so each use sets or clears its time first. invalidReason
 * rules out components that can never match, and nextDate refuses those before searching. The
 * search ends at the first candidate strictly later than the start, once past a required year, or
 * after a fixed number of days.
 */
#include "platform/notify/CalendarTrigger.hpp"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <chrono>
#include <climits>
#include <vector>

namespace notify {

namespace {

using namespace std::chrono;

// Inclusive bounds of a field's values.
struct Range {
    int low;
    int high;
};

constexpr int kDaysSearched = 366 * 8 + 7;  // a 29 February comes round within eight years
// Times up to two hours before the local time of day are tried again on the first day, so that
// a day whose clock was set back still finds its later occurrence.
constexpr int kFirstDayMargin = 2 * 3600;

// A field that is left out ranges freely when a smaller one is given and otherwise takes its
// smallest value.
std::vector<int> candidates(std::optional<int> given, bool smallerGiven, Range range) {
    // Example: with only minute 30 given, hours range over 0 to 23 (a smaller field is given),
    // minutes are {30} and seconds are {0}.
    if (given)
        return {*given};
    if (!smallerGiven)
        return {range.low};
    // Values go in ascending order, because nextDate takes the first candidate after the start,
    // which must then be the earliest on that day.
    std::vector<int> all;
    for (int v = range.low; v <= range.high; ++v)
        all.push_back(v);
    return all;
}

// Decides whether a date can hold an occurrence; monthFree and dayFree say whether a left-out
// month or day may take any value, or must be 1 (January, the first of the month).
struct DayRule {
    const MatchComponents& c;
    bool monthFree;
    bool dayFree;

    bool matches(const year_month_day& ymd, int weekday) const {
        if (c.year && int(ymd.year()) != *c.year)
            return false;
        int month = int(unsigned(ymd.month()));
        // Example: with only month 3 given, dayFree is false, so only 1 March matches, at
        // 00:00:00.
        if (c.month ? month != *c.month : (!monthFree && month != 1))
            return false;
        int day = int(unsigned(ymd.day()));
        if (c.day ? day != *c.day : (!dayFree && day != 1))
            return false;
        return !c.weekday || weekday == *c.weekday;
    }
};

// Local date of an instant and its seconds since local midnight.
struct LocalStart {
    sys_days day;
    int secondOfDay;
};

// ICU calls leave status failed once any of them fails, so one check after all the gets covers
// them all.
std::optional<LocalStart> localStart(icu::Calendar& calendar, UDate millis) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(millis, status);
    int y = calendar.get(UCAL_EXTENDED_YEAR, status);
    int m = calendar.get(UCAL_MONTH, status) + 1;
    int d = calendar.get(UCAL_DATE, status);
    int tod = calendar.get(UCAL_HOUR_OF_DAY, status) * 3600 +
              calendar.get(UCAL_MINUTE, status) * 60 + calendar.get(UCAL_SECOND, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return LocalStart{sys_days(year{y} / month{unsigned(m)} / day{unsigned(d)}), tod};
}

std::optional<UDate> localMoment(icu::Calendar& calendar, const year_month_day& ymd, int h, int mi,
                                 int s) {
    UErrorCode status = U_ZERO_ERROR;
    // clear drops the instant left by an earlier setTime, so only the fields set here define the
    // moment.
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, int(ymd.year()));
    // ICU months count from 0, chrono months from 1.
    calendar.set(UCAL_MONTH, int(unsigned(ymd.month())) - 1);
    calendar.set(UCAL_DATE, int(unsigned(ymd.day())));
    calendar.set(UCAL_HOUR_OF_DAY, h);
    calendar.set(UCAL_MINUTE, mi);
    calendar.set(UCAL_SECOND, s);
    UDate millis = calendar.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return millis;
}

// The longest each month can be, so 29 February passes; whether it occurs in a given year is left
// to nextDate's search.
int daysInMonthAtMost(int month) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[month - 1];
}

}  // namespace

std::string CalendarTrigger::invalidReason() const {
    const auto& c = components;
    if (c.empty())
        return "the trigger has no date components";
    // True only for a given value outside its bounds; absent fields always pass.
    auto outside = [](std::optional<int> v, int low, int high) {
        return v && (*v < low || *v > high);
    };
    if (outside(c.year, 1, 9999))
        return "year " + std::to_string(*c.year) + " is outside 1 to 9999";
    if (outside(c.month, 1, 12))
        return "month " + std::to_string(*c.month) + " is outside 1 to 12";
    if (outside(c.day, 1, 31))
        return "day " + std::to_string(*c.day) + " is outside 1 to 31";
    if (outside(c.hour, 0, 23))
        return "hour " + std::to_string(*c.hour) + " is outside 0 to 23";
    if (outside(c.minute, 0, 59))
        return "minute " + std::to_string(*c.minute) + " is outside 0 to 59";
    if (outside(c.second, 0, 59))
        return "second " + std::to_string(*c.second) + " is outside 0 to 59";
    if (outside(c.weekday, 1, 7))
        return "weekday " + std::to_string(*c.weekday) + " is outside 1 to 7";
    // Example: month 2 with day 30 is refused here, while month 2 with day 29 passes.
    if (c.month && c.day && *c.day > daysInMonthAtMost(*c.month))
        return "month " + std::to_string(*c.month) + " has no day " + std::to_string(*c.day);
    return {};
}

std::optional<foundation::Date> CalendarTrigger::nextDate(foundation::Date after) const {
    if (!invalidReason().empty())
        return std::nullopt;
    const auto& c = components;
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the zone that createDefault returns.
    icu::GregorianCalendar calendar(icu::TimeZone::createDefault(), status);
    if (U_FAILURE(status))
        return std::nullopt;
    calendar.setLenient(true);

    // Date's seconds become ICU's milliseconds.
    const UDate afterMillis = after.unixTime() * 1000.0;
    auto start = localStart(calendar, afterMillis);
    if (!start)
        return std::nullopt;

    // Each flag says whether that field or any smaller one is given; with minute given, a left-out
    // hour ranges over the whole day while left-out seconds stay 0.
    bool secondGiven = c.second.has_value();
    bool minuteOrLess = secondGiven || c.minute;
    bool hourOrLess = minuteOrLess || c.hour;
    bool dayLevelGiven = c.day || c.weekday;
    auto hours = candidates(c.hour, minuteOrLess, {0, 23});
    auto minutes = candidates(c.minute, secondGiven, {0, 59});
    auto seconds = candidates(c.second, false, {0, 59});
    // A left-out month is free when a time field or a day-level field is given; a left-out day is
    // free when a time field or a weekday is given. Example: weekday 2 alone matches every Monday
    // at 00:00:00.
    DayRule rule{c, hourOrLess || dayLevelGiven, hourOrLess || c.weekday.has_value()};

    sys_days firstDay = start->day;
    // A required year later than the start's jumps straight to its 1 January; an earlier one makes
    // the loop return nothing on its first day.
    if (c.year && *c.year > int(year_month_day(firstDay).year()))
        firstDay = sys_days(year{*c.year} / January / 1);
    for (int offset = 0; offset < kDaysSearched; ++offset) {
        sys_days day = firstDay + days{offset};
        year_month_day ymd(day);
        if (c.year && int(ymd.year()) > *c.year)
            return std::nullopt;
        // c_encoding counts 0 for Sunday to 6 for Saturday, so adding 1 gives the 1 to 7 numbering
        // of MatchComponents.
        int weekday = int(std::chrono::weekday(day).c_encoding()) + 1;
        if (!rule.matches(ymd, weekday))
            continue;
        // Only the start's own day skips early candidates. Example: at 10:00 local the threshold
        // is 08:00:00, so candidates from then on are tried and the comparison with afterMillis
        // picks the real next one; other days try every candidate.
        int threshold = day == start->day ? start->secondOfDay - kFirstDayMargin : INT_MIN;
        for (int h : hours) {
            // h * 3600 + 3599 is the hour's last second, so a whole hour is skipped only when it
            // ends before the threshold; the minute test below works the same way.
            if (h * 3600 + 3599 < threshold)
                continue;
            for (int mi : minutes) {
                if (h * 3600 + mi * 60 + 59 < threshold)
                    continue;
                for (int s : seconds) {
                    if (h * 3600 + mi * 60 + s < threshold)
                        continue;
                    auto moment = localMoment(calendar, ymd, h, mi, s);
                    // Strictly later than the start; a candidate the margin let through but
                    // already past is passed over.
                    if (moment && *moment > afterMillis)
                        return foundation::Date::fromUnix(*moment / 1000.0);
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace notify
