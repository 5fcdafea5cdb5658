#pragma once
// Sharing one memo: the to-do and reminder text exports written just before, the one item a
// memo offers, and the media file a memo holds. Stored names (`image` entries, `fileName`) are
// used by their last path component only, resolved inside their media folder; a name that is
// empty, "." or "..", or that leads out of the folder through a link, offers nothing.

#include <filesystem>
#include <optional>

#include "Tallowmark/model/MemoItem.hpp"
#include "platform/app/ShareItem.hpp"

namespace tallowmark {

// Images/{id}/{id}.txt, or nothing when the memo's folder cannot be made.
std::optional<std::filesystem::path> textExportPath(const MemoItem& memo);

// Writes the to-do list or reminder as UTF-32 text at textExportPath; false on failure (logged).
bool writeTodoTextFile(const MemoItem& memo);
bool writeReminderTextFile(const MemoItem& memo);

// The media file of a photo, voice, video, location or file memo, confined to its folder; the
// file need not exist. Nothing for other kinds or refused names.
std::optional<std::filesystem::path> mediaFileOf(const MemoItem& memo);

// What the share sheet offers for the memo: its media file, its dated text (a text memo), or
// its text export (a to-do list or reminder, when written). Nothing for a text memo without
// text, a photo memo without a picture, a missing export, a refused name, or any other kind
// (a stored memo claiming to be an archive included).
std::optional<app::ShareItem> shareItemFor(const MemoItem& memo);

}  // namespace tallowmark
