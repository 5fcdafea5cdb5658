#pragma once
// What the memo store tells the user when it kept something aside: what, and where to find it.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/foundation/Preferences.hpp"

namespace tallowmark {

// `base`, or `base` with "-2", "-3"… when the store already holds a value under it.
std::string freeKey(const foundation::Preferences& preferences, const std::string& base);

// Rows that were not memos, each kept under its key; `shown` memos were loaded.
std::string rowsKeptAsideNotice(const std::vector<std::string>& keys, std::size_t shown);
// The collection stored whole kept under `key`: unreadable (`problem`), or `shown` memos of it
// read and `unreadable` not.
std::string collectionKeptAsideNotice(const std::string& key, const std::string& problem,
                                      std::size_t shown, std::size_t unreadable);
// A damaged store moved aside, with `shown` memos recovered from it.
std::string recoveryNotice(const foundation::Preferences::Recovery& recovery, std::size_t shown);

}  // namespace tallowmark
