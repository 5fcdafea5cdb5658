#pragma once
// Text that reaches us as bytes (file names on Linux, synced files) may not be valid UTF-8. It is
// repaired where it enters or leaves a text format, so that encoding can never fail.

#include <string>
#include <string_view>

namespace foundation {

bool isValidUtf8(std::string_view bytes);
// Each maximal ill-formed sequence becomes U+FFFD; valid text comes back unchanged.
std::string repairUtf8(std::string_view bytes);
// Repairs in place only when needed; returns whether anything changed.
bool repairUtf8InPlace(std::string& text);
// Length of the well-formed character at the start of `bytes`, or 0 when it is ill-formed.
std::size_t utf8SequenceLength(std::string_view bytes);

}  // namespace foundation
