/*
 * Turns a selection of memo identifiers into what is shared: text pieces for text, to-do and
 * reminder memos, and existing media files for the other kinds.
 */
#include "Tallowmark/share/BulkShare.hpp"

#include <unordered_map>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/share/MemoShare.hpp"
#include "Tallowmark/share/TextExport.hpp"

namespace tallowmark {
namespace fs = std::filesystem;

namespace {

const MemoItem* selectedMemo(const std::vector<MemoItem>& items,
                             const std::unordered_map<std::string, std::size_t>& byId,
                             const std::string& selected) {
    // An empty selection entry matches nothing rather than every identifier.
    if (selected.empty())
        return nullptr;
    // A whole identifier text can only be contained in an equal one: look it up directly.
    if (auto parsed = foundation::Uuid::parse(selected);
        parsed && parsed->uuidString() == selected) {
        auto found = byId.find(selected);
        return found == byId.end() ? nullptr : &items[found->second];
    }
    // Any other text matches the first memo, in list order, whose identifier contains it.
    for (const MemoItem& memo : items)
        if (memo.id.uuidString().find(selected) != std::string::npos)
            return &memo;
    return nullptr;
}

void append(std::vector<std::string>& to, std::vector<std::string> pieces) {
    for (auto& piece : pieces)
        to.push_back(std::move(piece));
}

bool holds(const MemoItem& memo, const char* code) {
    return memo.type.find(code) != std::string::npos;
}

}  // namespace

BulkSharePlan planBulkShare(const std::vector<MemoItem>& items,
                            const std::vector<std::string>& selection) {
    std::unordered_map<std::string, std::size_t> byId;
    byId.reserve(items.size());
    // Walking backwards lets the lowest index overwrite later ones for a repeated identifier.
    for (std::size_t i = items.size(); i-- > 0;)
        byId[items[i].id.uuidString()] = i;  // the first of equal identifiers wins
    BulkSharePlan plan;
    for (const std::string& selected : selection) {
        const MemoItem* memo = selectedMemo(items, byId, selected);
        // Entries that match no memo, and memos whose kind holds "zip", are skipped; the same memo
        // selected twice is planned twice.
        if (!memo || holds(*memo, "zip"))
            continue;
        // Kind codes are substrings of `type`, tried in this order, and the first one present
        // alone decides: a type "51" holds "1", which is tried first, so it shares as text.
        for (const char* code : {"1", "2", "3", "4", "6", "5", "7", "8"}) {
            if (!holds(*memo, code))
                continue;
            std::string kind = code;
            if (kind == "1") {
                append(plan.pieces, textPieces(*memo));
            } else if (kind == "7") {
                append(plan.pieces, todoPieces(*memo));
            } else if (kind == "8") {
                append(plan.pieces, reminderPieces(*memo));
            } else if (auto media = mediaFileOf(*memo)) {
                std::error_code ignored;
                // A media file is added only if it exists as a regular file; otherwise the memo
                // adds nothing, since the loop still breaks.
                if (fs::is_regular_file(*media, ignored))
                    plan.files.push_back(*media);
            }
            break;
        }
    }
    return plan;
}

std::optional<fs::path> freshExportPath(const std::string& extension) {
    std::string folder = AudioHelper::shared().imagePath("zip");
    // With no export folder there is no path; otherwise a new identifier makes the name unique,
    // with `extension` appended as given.
    if (folder.empty())
        return std::nullopt;
    return fs::path(folder) / (foundation::Uuid::make().uuidString() + extension);
}

}  // namespace tallowmark
