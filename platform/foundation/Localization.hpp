#pragma once
// Localized texts by key from the tables built into the program (resources/l10n/<lang>.json).
// A key missing from the table is returned as it stands.

#include <string>

namespace foundation {

std::string localized(const std::string& key);
void setLanguageForTests(const std::string& language);  // "en", "zh-Hans"

}  // namespace foundation
