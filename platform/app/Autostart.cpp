/*
 * Builds and writes the autostart desktop entry. The entry starts the program with the windowless
 * option at login. The entry path follows the XDG config folder, and the file is replaced whole or
 * not at all.
 */
#include "platform/app/Autostart.hpp"

#include <QSaveFile>
#include <QString>
#include <cstdlib>

#include "platform/app/DesktopEntry.hpp"

namespace app {

std::filesystem::path autostartEntryPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    // The XDG value is used only when it is set, non-empty and absolute. Otherwise the path is
    // $HOME/.config.
    if (config && *config && std::filesystem::path(config).is_absolute()) {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home ? home : "") / ".config";
    }
    return base / "autostart" / "tallowmark.desktop";
}

std::string autostartEntryText(const std::string& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tallowmark reminders\n"
           "Comment=Delivers the reminders set in Tallowmark\n"
           "Exec=" +
           quoteExecArgument(executable) + " --" + kWindowlessOption +
           "\n"
           "Icon=tallowmark\n"
           "NoDisplay=true\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool installAutostartEntry(const std::string& executable, const std::filesystem::path& path,
                           std::string* error) {
    std::error_code code;
    // A failure to create the autostart folder is reported through `error` before any file is
    // opened.
    std::filesystem::create_directories(path.parent_path(), code);
    if (code) {
        if (error)
            *error = code.message();
        return false;
    }
    // QSaveFile writes to a temporary and replaces the entry only on commit. A short write or a
    // failed commit leaves any earlier entry as it was.
    QSaveFile file(QString::fromStdString(path.string()));
    std::string text = autostartEntryText(executable);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        if (error)
            *error = file.errorString().toStdString();
        return false;
    }
    return true;
}

}  // namespace app
