#pragma once
// What a desktop does with a shared item: copy it to the clipboard, save a copy of it, show a file
// in its folder through the file manager, open a web address in the browser. Nothing is ever
// handed to another program to be opened.

#include <QDBusConnection>
#include <functional>
#include <optional>
#include <string>

#include "platform/app/ShareItem.hpp"

namespace app {

// A file as a file (file managers paste it) and as its path; text and addresses as text.
void copyToClipboard(const ShareItem& item);

// The name a save dialog suggests: the file's own name, "Text.txt" for text.
std::string suggestedSaveName(const ShareItem& item);

// Saves the item at `destination`, replacing what is there only once the copy is whole (a
// temporary file beside it, flushed, then renamed). A file is copied on a worker thread; `done`
// runs on the main queue with "" or what failed. Text is written as UTF-8.
void saveCopy(const ShareItem& item, const std::string& destination,
              std::function<void(const std::string& error)> done);

// Asks the file manager (org.freedesktop.FileManager1.ShowItems on the session bus) to show
// the file selected in its folder. False when there is no session bus or the path is not an
// existing file; an answer with an error is logged.
// `failed` runs later, on the main thread, when no file manager answers the bus.
bool showInFolder(const std::string& path, std::function<void(const std::string& why)> failed = {});
// Tests: the bus the file manager is asked on (nothing: the session bus again).
void useFileManagerBusForTests(std::optional<QDBusConnection> bus);

// http and https addresses only, in the desktop's browser.
bool openWebAddress(const std::string& url);

}  // namespace app
