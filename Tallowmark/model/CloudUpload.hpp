#pragma once
// One file on its way into the cloud folder. Prepared in the background (the local bytes read,
// the place in the cloud folder found and confined), then saved as a document from the main
// thread. A cloud copy that already holds the same bytes is left as it is.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"

namespace tallowmark {

struct CloudUpload {
    std::filesystem::path cloudPath;
    std::string bytes;
    bool unchanged = false;

    // Nothing when the local file is missing or unreadable or the name leads outside `documents`.
    static std::optional<CloudUpload> prepare(const std::filesystem::path& localPath,
                                              const std::filesystem::path& documents,
                                              const std::string& name);
    // Main thread: saves the prepared bytes and prints the outcome.
    static void finish(std::optional<CloudUpload> prepared);

    // Where a memo's media lie below the documents folder, as the cloud keeps them; names that
    // are not single plain file names are skipped with a message.
    static std::vector<std::string> mediaPaths(const MemoItem& memo);

    static bool holdsSameBytes(const std::filesystem::path& path, const std::string& bytes);
};

}  // namespace tallowmark
