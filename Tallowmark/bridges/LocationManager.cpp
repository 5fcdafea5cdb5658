#include "Tallowmark/bridges/LocationManager.hpp"

#include <atomic>

namespace tallowmark {
namespace {
std::atomic<std::uint64_t> made{0};
}

LocationManager::LocationManager() : updating_(true) {
    ++made;
}

void LocationManager::stopUpdatingLocation() {
    updating_ = false;
}

std::uint64_t LocationManager::madeCount() {
    return made;
}

}  // namespace tallowmark
