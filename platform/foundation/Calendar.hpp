#pragma once
// A calendar with the current locale's system and the current time zone (ICU), for turning dates
// into their parts and back, stepping by days and finding where a local day begins and ends.

#include <memory>
#include <optional>

#include "platform/foundation/Date.hpp"

namespace foundation {

struct DateComponents {
    std::optional<int> year;
    std::optional<int> month;  // 1-12
    std::optional<int> day;
    std::optional<int> hour;
    std::optional<int> minute;
    std::optional<int> second;
    std::optional<int> nanosecond;

    bool operator==(const DateComponents&) const = default;
    bool empty() const { return *this == DateComponents{}; }
};

class Calendar {
  public:
    static Calendar current();  // a copy: later changes of the settings are not seen
    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    ~Calendar();

    // Missing parts take their smallest value; components with no part form no date.
    std::optional<Date> date(const DateComponents& components) const;
    DateComponents yearMonthDay(Date date) const;
    std::optional<Date> addingDays(Date date, int days) const;
    // Whole days from `from` to `to`, counted as the calendar counts them (negative when earlier).
    std::optional<long> daysBetween(Date from, Date to) const;
    Date startOfDay(Date date) const;
    // Days since 1970-01-01 in local time: equal exactly for dates on the same local day.
    long long localDayNumber(Date date) const;
    Date startOfNextDay(Date date) const;

  private:
    struct Impl;
    explicit Calendar(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace foundation
