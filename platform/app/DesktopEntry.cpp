/*
 * Builds the launcher desktop entry and writes it to disk. Names come from per-language JSON
 * tables built in as resources and cached on first use. `desktopEntryText` gives English under
 * each plain key and Chinese under the [zh_CN] variant. Each quick action becomes an id in
 * Actions= and a [Desktop Action] group whose Exec adds `--action <type>`. The text is written
 * whole through QSaveFile.
 */
#include "platform/app/DesktopEntry.hpp"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <map>

#include "platform/foundation/Log.hpp"

namespace app {
namespace {

// Each language's table is read once. A missing resource logs once and caches an empty object, so
// later lookups fall back to the key without logging again.
const QJsonObject& table(const std::string& language) {
    static std::map<std::string, QJsonObject> tables;
    auto found = tables.find(language);
    if (found != tables.end())
        return found->second;
    QFile file(QString::fromStdString(":/l10n/" + language + ".json"));
    QJsonObject object;
    if (file.open(QIODevice::ReadOnly)) {
        object = QJsonDocument::fromJson(file.readAll()).object();
    } else {
        foundation::logError("text table " + language, "not built into the program");
    }
    // The reference stays valid, because std::map nodes do not move when other languages are
    // added.
    return tables.emplace(language, object).first->second;
}

// A value of a desktop entry key: one line, with the format's escapes.
std::string escapeValue(const std::string& value) {
    // Each character is handled once, so an added backslash is never escaped again. For example,
    // a\nb becomes the six characters a\\nb.
    std::string escaped;
    for (char c : value) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// A key for a [Desktop Action] group: letters, digits and '-' only.
std::string actionId(const std::string& type) {
    // Every other character is dropped. For example, "new.note" gives "newnote".
    std::string id;
    for (char c : type) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-') {
            id += c;
        }
    }
    return id;
}

void addLocalizedKey(std::string& text, const std::string& key, const std::string& localizationKey,
                     const Translate& translate) {
    // Both lines go through `translate`, which gives back the key itself when no text exists.
    text += key + "=" + escapeValue(translate("en", localizationKey)) + "\n";
    std::string chinese = translate("zh-Hans", localizationKey);
    text += key + "[zh_CN]=" + escapeValue(chinese) + "\n";
}

}  // namespace

std::string localizedIn(const std::string& language, const std::string& key) {
    QJsonValue value = table(language).value(QString::fromStdString(key));
    return value.isString() ? value.toString().toStdString() : key;
}

std::string quoteExecArgument(const std::string& argument) {
    // An empty argument must be quoted, or it would vanish from the command line.
    bool needsQuotes = argument.empty();
    std::string quoted;
    for (char c : argument) {
        // These four characters are the ones that need a backslash inside double quotes. Each of
        // them also forces quotes.
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
            needsQuotes = true;
        } else if (std::string_view(" \t\n'><~|&;*?#()").find(c) != std::string_view::npos) {
            needsQuotes = true;
        }
        quoted += c;
        // A doubled percent sign is a literal one, so for example 50% is written as 50%%.
        if (c == '%')
            quoted += '%';  // field codes start with '%'
    }
    return needsQuotes ? "\"" + quoted + "\"" : quoted;
}

std::string desktopEntryText(const DesktopEntry& entry, const Translate& translate) {
    std::string exec = quoteExecArgument(entry.executable);
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.4\n";
    addLocalizedKey(text, "Name", entry.nameKey, translate);
    addLocalizedKey(text, "Comment", entry.commentKey, translate);
    // The quoted command is escaped again as a string value, so any backslash added by quoting is
    // doubled in the file.
    text += "Exec=" + escapeValue(exec) + "\n";
    text += "Icon=" + escapeValue(entry.icon) + "\n";
    text += "Terminal=false\nCategories=Utility;\nStartupNotify=true\n";
    std::string ids;
    for (const ShortcutItem& action : entry.actions)
        ids += actionId(action.type) + ";";
    // The list ends every id with ';'. No actions gives an empty "Actions=" line.
    text += "Actions=" + ids + "\n";
    for (const ShortcutItem& action : entry.actions) {
        text += "\n[Desktop Action " + actionId(action.type) + "]\n";
        // An action without a title key uses its shown title as the key, so `translate` returns
        // the title itself when no table has it.
        std::string key = action.titleKey.empty() ? action.localizedTitle : action.titleKey;
        addLocalizedKey(text, "Name", key, translate);
        // The action's type is quoted on its own, then the whole command line is escaped as a
        // value.
        text += "Exec=" + escapeValue(exec + " --action " + quoteExecArgument(action.type)) + "\n";
    }
    return text;
}

std::filesystem::path desktopEntryPath() {
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // Unlike autostart, any non-empty value is used here, whether absolute or not.
    if (home.isEmpty())
        home = QDir::homePath() + "/.local/share";
    return std::filesystem::path(home.toStdString()) / "applications" / "tallowmark.desktop";
}

bool installDesktopEntry(const DesktopEntry& entry, const std::filesystem::path& path,
                         std::string* error) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    QSaveFile file(QString::fromStdString(path.string()));
    std::string text = desktopEntryText(entry);
    // The chain stops at the first failed step. The commit replaces the entry only when all of the
    // text was written.
    bool written = file.open(QIODevice::WriteOnly) &&
                   file.write(text.data(), qint64(text.size())) == qint64(text.size()) &&
                   file.commit();
    if (!written && error)
        *error = file.errorString().toStdString();
    return written;
}

}  // namespace app
