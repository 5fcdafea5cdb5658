#pragma once
// Localized texts by key from the tables built into the program (resources/l10n/<lang>.json).
// A key missing from the table is returned as it stands.

#include <string>

namespace foundation {

std::string localized(const std::string& key);
void setLanguageForTests(const std::string& language);  // "en", "zh-Hans"

// The language of the system locale: "zh-Hans" for Chinese, "en" otherwise.
std::string currentLanguage();
// Tests: read tables from <folder>/<lang>.json instead of the built-in ":/l10n"; "" restores it.
void setTableFolderForTests(const std::string& folder);

}  // namespace foundation
