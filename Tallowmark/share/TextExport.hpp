#pragma once
// Memos as exported text: a dated header, then the memo's lines, each piece ending in a line
// break and the pieces joined by one more, written as UTF-32 files.

#include <filesystem>
#include <string>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"

namespace tallowmark {

// "--2024/05/06 Mon 12:00:00--\n" in the current locale and time zone.
std::string datedHeader(foundation::Date date);

// The pieces of a to-do list: header, text, then each row as its mark and its text.
std::vector<std::string> todoPieces(const MemoItem& memo);
// The pieces of a reminder: header, title, date and repeat text.
std::vector<std::string> reminderPieces(const MemoItem& memo);
// The pieces of a text memo: header and text; none when the text is empty.
std::vector<std::string> textPieces(const MemoItem& memo);

std::string joinPieces(const std::vector<std::string>& pieces);

// The text as UTF-32 with a byte-order mark, little-endian; malformed UTF-8 becomes U+FFFD.
std::string utf32Bytes(const std::string& text);

// Writes the text as UTF-32 atomically, replacing an earlier file. False (and logged) on failure.
bool writeUtf32File(const std::filesystem::path& path, const std::string& text);

}  // namespace tallowmark
