/*
 * Resolves stored names to absolute paths. A memo's file lies in the folder AudioHelper gives for
 * the memo's id string, and an imported file lies in AudioHelper's file path. Both reject a name
 * that is not plain before building anything and give nullopt when fileInFolder gives nothing.
 */
#include "Tallowmark/bubbles/MediaFiles.hpp"

#include "Tallowmark/audio/AudioHelper.hpp"
#include "platform/media/MediaFolder.hpp"

namespace tallowmark {

std::optional<std::string> memoFolderFile(const MemoItem& memo, const std::string& name) {
    if (!media::isPlainName(name))
        return std::nullopt;  // before the folder is made: an empty name never names it
    auto path = media::fileInFolder(AudioHelper::shared().imagePath(memo.id.uuidString()), name);
    return path ? std::optional<std::string>(path->string()) : std::nullopt;
}

std::optional<std::string> importedFile(const std::string& name) {
    if (!media::isPlainName(name))
        return std::nullopt;
    auto path = media::fileInFolder(AudioHelper::shared().filePath(), name);
    return path ? std::optional<std::string>(path->string()) : std::nullopt;
}

}  // namespace tallowmark
