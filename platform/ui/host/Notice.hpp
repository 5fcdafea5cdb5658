#pragma once
// Tells the user, in one line over the window in front, why what they asked for did not happen
// (no file manager, no browser, no sound server...). It goes by itself after a few seconds.

#include <string>

namespace ui {

class Host;

// Returns false when no host exists.
bool showNotice(const std::string& text);
// The notice `host` shows now ("" when none).
std::string shownNotice(const Host& host);

}  // namespace ui
