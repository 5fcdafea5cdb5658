/*
 * Gets the container folder from the environment; a relative value is made absolute against the
 * current directory.
 */
#include "platform/cloud/Container.hpp"

#include <cstdlib>

namespace cloud {

std::optional<std::filesystem::path> Container::defaultContainer() {
    const char* value = std::getenv(kEnvironmentVariable);
    if (!value || !*value)
        return std::nullopt;
    return std::filesystem::absolute(value);
}

}  // namespace cloud
