#pragma once
// Date formatting with the platform's pattern language ("yyyy/MM/dd HH:mm:ss") in the current
// locale, calendar and time zone, through ICU.

#include <string>

#include "platform/foundation/Date.hpp"

namespace foundation {

std::string formatDate(Date date, const std::string& pattern);

// Tests: fix the time zone ("UTC", "Asia/Shanghai") and the locale ("en_US") that formatting and
// calendars use, so results do not depend on the machine.
void useTimeZoneForTests(const std::string& zoneId);
void useLocaleForTests(const std::string& localeId);

}  // namespace foundation
