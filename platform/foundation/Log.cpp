#include "platform/foundation/Log.hpp"

#include <iostream>
#include <mutex>

namespace foundation {

namespace {
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}
}  // namespace

void logError(std::string_view what, std::string_view why) {
    std::lock_guard lock(logMutex());
    std::cerr << "tallowmark: " << what;
    if (!why.empty())
        std::cerr << ": " << why;
    std::cerr << std::endl;
}

void logInfo(std::string_view message) {
    std::lock_guard lock(logMutex());
    std::cerr << message << std::endl;
}

}  // namespace foundation
