/*
 * Works out what one memo offers to the share sheet, and writes the text exports of to-do lists
 * and reminders. shareKind picks a memo's kind by searching its type text for codes in a fixed
 * order, and mediaFileOf and shareItemFor branch on that kind. Every stored name goes through
 * storedFileIn, which confines it to the memo's folder or to a folder supplied by AudioHelper. The
 * writers and shareItemFor both use textExportPath, so an export is looked for at the place it was
 * written.
 */
#include "Tallowmark/share/MemoShare.hpp"

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/share/TextExport.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Paths.hpp"

namespace tallowmark {
namespace fs = std::filesystem;

namespace {

// A substring test, so a type "12" holds both "1" and "2".
bool holds(const MemoItem& memo, const char* code) {
    return memo.type.find(code) != std::string::npos;
}

// The kind that decides how a memo is shared, tested in this order.
std::string shareKind(const MemoItem& memo) {
    // The first code found wins. A type holding "zip" counts as an archive whatever else it holds,
    // and a type "12" counts as "1".
    for (const char* code : {"zip", "1", "2", "3", "4", "6", "5", "7", "8"})
        if (holds(memo, code))
            return code;
    // An empty kind matches no branch in mediaFileOf or shareItemFor, so such a memo offers
    // nothing.
    return "";
}

// A folder text of "" means the folder could not be made: nothing may land relative to the
// working folder.
std::optional<fs::path> storedFileIn(const std::string& folder, const std::string& stored) {
    if (folder.empty() || stored.empty())
        return std::nullopt;
    auto name = foundation::paths::plainFileName(stored);
    if (!name) {
        foundation::logError(
            "sharing a memo's file",
            "refused stored name \"" + foundation::escapedForTerminal(stored) + "\"");
        return std::nullopt;
    }
    // confinedPath yields nothing when the name leads out of the folder; that nothing is logged
    // and passed on.
    auto confined = foundation::paths::confinedPath(folder, *name);
    if (!confined)
        foundation::logError("sharing a memo's file", "\"" + foundation::escapedForTerminal(*name) +
                                                          "\" leads out of its folder");
    return confined;
}

std::string memoFolder(const MemoItem& memo) {
    return AudioHelper::shared().imagePath(memo.id.uuidString());
}

}  // namespace

std::optional<fs::path> textExportPath(const MemoItem& memo) {
    std::string id = memo.id.uuidString();
    return storedFileIn(memoFolder(memo), id + ".txt");
}

namespace {

bool writeExport(const MemoItem& memo, const std::vector<std::string>& pieces) {
    auto path = textExportPath(memo);
    // Without a folder there is nowhere to write, so this fails before any bytes are built.
    if (!path) {
        foundation::logError("writing the text export", "no folder for " + memo.id.uuidString());
        return false;
    }
    return writeUtf32File(*path, joinPieces(pieces));
}

}  // namespace

bool writeTodoTextFile(const MemoItem& memo) {
    return writeExport(memo, todoPieces(memo));
}

bool writeReminderTextFile(const MemoItem& memo) {
    return writeExport(memo, reminderPieces(memo));
}

std::optional<fs::path> mediaFileOf(const MemoItem& memo) {
    std::string kind = shareKind(memo);
    AudioHelper& helper = AudioHelper::shared();
    if (kind == "2") {
        // A photo memo offers only its first picture.
        if (memo.image.empty())
            return std::nullopt;
        return storedFileIn(memoFolder(memo), memo.image.front());
    }
    if (kind == "3")
        return storedFileIn(helper.mp3Path(), memo.fileName);
    if (kind == "4" || kind == "6")
        return storedFileIn(memoFolder(memo), memo.fileName);
    if (kind == "5")
        return storedFileIn(helper.filePath(), memo.fileName);
    return std::nullopt;
}

std::optional<app::ShareItem> shareItemFor(const MemoItem& memo) {
    std::string kind = shareKind(memo);
    if (kind == "1") {
        if (memo.text.empty())
            return std::nullopt;
        return app::ShareItem::text(datedHeader(memo.createDate) + memo.text);
    }
    if (kind == "7" || kind == "8") {
        auto path = textExportPath(memo);
        std::error_code ignored;
        if (!path || !fs::is_regular_file(*path, ignored))
            return std::nullopt;
        return app::ShareItem::file(path->string(), memo.text);
    }
    // Shown and offered under the name the user gave the memo, not its stored one.
    if (auto media = mediaFileOf(memo))
        return app::ShareItem::file(media->string(), memo.text);
    return std::nullopt;
}

}  // namespace tallowmark
