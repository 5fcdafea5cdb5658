#pragma once
// A compact UTC time for the names of things set aside ("…unreadable-20261212T180000Z").

#include <ctime>
#include <string>

#include "platform/foundation/Clock.hpp"

namespace foundation {

inline std::string utcTimeStamp() {
    std::time_t now = static_cast<std::time_t>(Clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

}  // namespace foundation
