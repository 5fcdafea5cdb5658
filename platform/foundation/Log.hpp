#pragma once
// Failures that the system ignores by design are still written to standard error.

#include <string_view>

namespace foundation {

void logError(std::string_view what, std::string_view why = {});
void logInfo(std::string_view message);  // the console messages the system prints

}  // namespace foundation
