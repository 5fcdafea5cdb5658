#pragma once
// The desktop entry that makes the program and its quick actions appear in the desktop's
// launcher: each quick action becomes a [Desktop Action] whose Exec passes `--action <type>`.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/app/ShortcutItem.hpp"

namespace app {

struct DesktopEntry {
    std::string nameKey;  // localization keys; English is the default, Chinese [zh_CN]
    std::string commentKey;
    std::string executable;  // absolute path of the program
    std::string icon;        // icon name or absolute path
    std::vector<ShortcutItem> actions;
};

// Text of a localization key in a language ("en", "zh-Hans"); the key itself when missing.
using Translate = std::function<std::string(const std::string& language, const std::string& key)>;

// Looks the key up in the tables built into the program (resources/l10n/<language>.json).
std::string localizedIn(const std::string& language, const std::string& key);

// One Exec argument quoted as the desktop entry format asks.
std::string quoteExecArgument(const std::string& argument);

std::string desktopEntryText(const DesktopEntry& entry, const Translate& translate = localizedIn);

// $XDG_DATA_HOME/applications/tallowmark.desktop (default ~/.local/share/...).
std::filesystem::path desktopEntryPath();

// Writes the entry (and the icon beside it in the user's icon theme) atomically.
bool installDesktopEntry(const DesktopEntry& entry, const std::filesystem::path& path,
                         std::string* error = nullptr);

}  // namespace app
