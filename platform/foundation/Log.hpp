#pragma once
// Failures that the system ignores by design are still written to standard error. Messages often
// carry the user's text, so they are written escaped: a memo cannot drive the terminal.

#include <string>
#include <string_view>

namespace foundation {

void logError(std::string_view what, std::string_view why = {});
void logInfo(std::string_view message);  // the console messages the system prints

// `text` with control characters, bytes that are not UTF-8 and characters that reorder a line
// shown as visible escapes ("\n", "\x1B", "\u202E"); everything else unchanged.
std::string escapedForTerminal(std::string_view text);

}  // namespace foundation
