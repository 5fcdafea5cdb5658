#pragma once
// Date formatting with the platform's pattern language ("yyyy/MM/dd HH:mm:ss") in the current
// locale, calendar and time zone, through ICU.

#include <string>

#include "platform/foundation/Date.hpp"

namespace foundation {

std::string formatDate(Date date, const std::string& pattern);

}  // namespace foundation
