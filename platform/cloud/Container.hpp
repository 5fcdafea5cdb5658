#pragma once
// The cloud container: a folder that the user's own sync tool (Syncthing, Nextcloud, a network
// share) keeps in step between machines, named by the environment variable TALLOWMARK_CLOUD_DIR.
// Without it there is no cloud account.

#include <filesystem>
#include <optional>

namespace cloud {

class Container {
  public:
    static constexpr const char* kEnvironmentVariable = "TALLOWMARK_CLOUD_DIR";

    // The container folder, or nothing when the variable is unset or empty.
    static std::optional<std::filesystem::path> defaultContainer();
};

}  // namespace cloud
