#pragma once
// The XDG autostart entry that starts the program without a window when the user logs in, so
// that reminders due while nobody opened the program are still delivered. The program started
// that way ends at once when no reminder is pending.

#include <filesystem>
#include <string>

namespace app {

inline constexpr const char* kWindowlessOption = "windowless";

// $XDG_CONFIG_HOME/autostart/tallowmark.desktop (default ~/.config/...).
std::filesystem::path autostartEntryPath();
std::string autostartEntryText(const std::string& executable);
// Writes the entry atomically.
bool installAutostartEntry(const std::string& executable, const std::filesystem::path& path,
                           std::string* error = nullptr);

}  // namespace app
