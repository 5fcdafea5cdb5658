/*
 * Counts, with an atomic counter, every location provider constructed in this process.
 */
#include "Tallowmark/bridges/LocationManager.hpp"

#include <atomic>

namespace tallowmark {
namespace {
std::atomic<std::uint64_t> made{0};
}

LocationManager::LocationManager() {
    ++made;
}

std::uint64_t LocationManager::madeCount() {
    return made;
}

}  // namespace tallowmark
