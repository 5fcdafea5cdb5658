/*
 * Looks up localized texts in one table per language. Each table is read lazily from
 * <folder>/<language>.json on the first lookup for that language and then kept. All state sits in
 * one mutex-guarded Tables, so lookups from any thread share the cache. Changing the folder drops
 * every cached table, while changing the language only selects another one.
 */
#include "platform/foundation/Localization.hpp"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <map>
#include <mutex>
#include <optional>

#include "platform/foundation/Log.hpp"

namespace foundation {

namespace {

constexpr const char* kBuiltInFolder = ":/l10n";

struct Tables {
    std::mutex mutex;
    std::string folder = kBuiltInFolder;
    std::optional<std::string> language;  // set by tests; otherwise the system's
    std::map<std::string, std::map<std::string, std::string>> byLanguage;
};

Tables& tables() {
    // Allocated once and never freed, so lookups made while static objects are being destroyed
    // still find it.
    static auto* instance = new Tables;
    return *instance;
}

std::map<std::string, std::string> readTable(const std::string& folder,
                                             const std::string& language) {
    std::map<std::string, std::string> table;
    QFile file(QString::fromStdString(folder + "/" + language + ".json"));
    // An unreadable or malformed file yields an empty table, which localized() still caches. Every
    // key then comes back unchanged, and the file is not read again until the folder changes.
    if (!file.open(QIODevice::ReadOnly)) {
        logError("No localization table for " + language, file.errorString().toStdString());
        return table;
    }
    QJsonParseError error;
    auto document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        logError("Localization table " + file.fileName().toStdString() + " is not a JSON object",
                 error.errorString().toStdString());
        return table;
    }
    const auto object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            table[it.key().toStdString()] = it.value().toString().toStdString();
    }
    return table;
}

}  // namespace

std::string currentLanguage() {
    // Any locale whose language is Chinese maps to "zh-Hans", whatever its script or country.
    return QLocale::system().language() == QLocale::Chinese ? "zh-Hans" : "en";
}

std::string localized(const std::string& key) {
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    std::string language = t.language.value_or(currentLanguage());
    auto it = t.byLanguage.find(language);
    if (it == t.byLanguage.end()) {
        it = t.byLanguage.emplace(language, readTable(t.folder, language)).first;
    }
    auto found = it->second.find(key);
    return found == it->second.end() ? key : found->second;
}

void setLanguageForTests(const std::string& language) {
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    t.language = language;
}

void setTableFolderForTests(const std::string& folder) {
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    t.folder = folder.empty() ? kBuiltInFolder : folder;
    t.byLanguage.clear();
}

}  // namespace foundation
