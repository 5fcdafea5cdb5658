/*
 * Wraps one icu::Calendar per Calendar. Each query sets the calendar's time or fields before
 * reading it, so no result depends on an earlier call. The const methods still change that ICU
 * object, so concurrent calls on one Calendar race. Dates cross into ICU as milliseconds since
 * 1970 through icuMillis and come back through Date::fromUnix. On failure, methods return nullopt,
 * empty components or the input date.
 */
#include "platform/foundation/Calendar.hpp"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>

#include "platform/foundation/IcuTime.hpp"
#include "platform/foundation/Log.hpp"

namespace foundation {

namespace {

UDate toUDate(Date date) {
    return icuMillis(date);
}
Date fromUDate(UDate millis) {
    // A UDate counts milliseconds since 1970; dividing by 1000 gives the Unix seconds fromUnix
    // expects.
    return Date::fromUnix(millis / 1000.0);
}

}  // namespace

struct Calendar::Impl {
    std::unique_ptr<icu::Calendar> calendar;
};

Calendar::Calendar(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Calendar Calendar::current() {
    UErrorCode status = U_ZERO_ERROR;
    auto impl = std::make_unique<Impl>();
    impl->calendar.reset(icu::Calendar::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !impl->calendar) {
        logError("Could not make the current calendar", u_errorName(status));
        status = U_ZERO_ERROR;
        impl->calendar.reset(icu::Calendar::createInstance(icu::Locale::getRoot(), status));
    }
    // Lenient fields roll over: month 13 of 2023 becomes January 2024, and day 0 becomes the last
    // day of the month before.
    impl->calendar->setLenient(true);
    return Calendar(std::move(impl));
}

// clone gives the copy its own ICU calendar, so the two never share the state each query changes.
Calendar::Calendar(const Calendar& other)
    : impl_(std::make_unique<Impl>(
          Impl{std::unique_ptr<icu::Calendar>(other.impl_->calendar->clone())})) {}

Calendar& Calendar::operator=(const Calendar& other) {
    // Only the ICU calendar inside the existing Impl is replaced.
    if (this != &other)
        impl_->calendar.reset(other.impl_->calendar->clone());
    return *this;
}

Calendar::~Calendar() = default;

std::optional<Date> Calendar::date(const DateComponents& c) const {
    if (c.empty())
        return std::nullopt;
    auto& cal = *impl_->calendar;
    // Clears fields left by earlier calls, so only the parts set here count. A missing year is
    // left to ICU's default for a cleared calendar.
    cal.clear();
    UErrorCode status = U_ZERO_ERROR;
    if (c.year)
        cal.set(UCAL_YEAR, *c.year);
    // ICU months start at 0, so March (3) is set as 2.
    cal.set(UCAL_MONTH, c.month.value_or(1) - 1);
    cal.set(UCAL_DATE, c.day.value_or(1));
    cal.set(UCAL_HOUR_OF_DAY, c.hour.value_or(0));
    cal.set(UCAL_MINUTE, c.minute.value_or(0));
    cal.set(UCAL_SECOND, c.second.value_or(0));
    cal.set(UCAL_MILLISECOND, 0);
    UDate millis = cal.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Milliseconds were set to 0, so any sub-second part comes from nanoseconds: 500000000 adds
    // 0.5 s.
    return fromUDate(millis).addingSeconds(c.nanosecond.value_or(0) / 1e9);
}

DateComponents Calendar::yearMonthDay(Date date) const {
    auto& cal = *impl_->calendar;
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(toUDate(date), status);
    DateComponents c;
    c.year = cal.get(UCAL_YEAR, status);
    c.month = cal.get(UCAL_MONTH, status) + 1;
    c.day = cal.get(UCAL_DATE, status);
    // status gathers failures across the three reads; any failure gives empty components.
    if (U_FAILURE(status))
        return {};
    return c;
}

std::optional<Date> Calendar::addingDays(Date date, int days) const {
    auto& cal = *impl_->calendar;
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(toUDate(date), status);
    cal.add(UCAL_DATE, days, status);
    UDate millis = cal.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(millis);
}

std::optional<long> Calendar::daysBetween(Date from, Date to) const {
    auto& cal = *impl_->calendar;
    UErrorCode status = U_ZERO_ERROR;
    // The calendar starts at `from`; later methods set their own time, so it need not be restored.
    cal.setTime(toUDate(from), status);
    // fieldDifference moves the calendar forward by whole days and returns how many it took.
    long days = cal.fieldDifference(toUDate(to), UCAL_DATE, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return days;
}

Date Calendar::startOfDay(Date date) const {
    auto& cal = *impl_->calendar;
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(toUDate(date), status);
    cal.set(UCAL_HOUR_OF_DAY, 0);
    cal.set(UCAL_MINUTE, 0);
    cal.set(UCAL_SECOND, 0);
    cal.set(UCAL_MILLISECOND, 0);
    UDate millis = cal.getTime(status);
    // When ICU fails, the input date is returned unchanged.
    return U_FAILURE(status) ? date : fromUDate(millis);
}

long long Calendar::localDayNumber(Date date) const {
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, dst = 0;
    UDate millis = toUDate(date);
    impl_->calendar->getTimeZone().getOffset(millis, false, raw, dst, status);
    // Local milliseconds are the UTC time plus the raw and daylight offsets; floor keeps days
    // before 1970 negative. In UTC+8, 61200000 ms becomes 90000000, which gives day 1. In UTC, -1
    // ms gives day -1, not 0.
    return static_cast<long long>(std::floor((millis + raw + dst) / 86400000.0));
}

Date Calendar::startOfNextDay(Date date) const {
    auto& cal = *impl_->calendar;
    UErrorCode status = U_ZERO_ERROR;
    // Starting from local midnight and adding one calendar day, rather than 24 hours, lands on the
    // next midnight even across a 23- or 25-hour day.
    Date start = startOfDay(date);
    cal.setTime(toUDate(start), status);
    cal.add(UCAL_DATE, 1, status);
    UDate millis = cal.getTime(status);
    return U_FAILURE(status) ? date : fromUDate(millis);
}

}  // namespace foundation
