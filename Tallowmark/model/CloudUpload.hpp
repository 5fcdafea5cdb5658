#pragma once
// One file on its way into the cloud folder, read, compared and saved in one job on the cloud
// worker, a chunk at a time: the main thread never holds its bytes. A cloud copy that already
// holds the same bytes is left as it is.

#include <filesystem>
#include <string>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"

namespace tallowmark {

struct CloudUpload {
    // How a cloud copy that is already there counts as the same file.
    enum class Same {
        bytes,  // compared chunk by chunk
        size,   // a recording: its name is its start time and it never changes once made
    };

    // The worker only. Nothing happens when the local file is missing or unreadable or the name
    // leads outside `documents`; prints the outcome as a save does. True once the cloud copy
    // holds the local file's bytes.
    static bool run(const std::filesystem::path& localPath, const std::filesystem::path& documents,
                    const std::string& name, Same same = Same::bytes);

    // Where a memo's media lie below the documents folder, as the cloud keeps them; names that
    // are not single plain file names are skipped with a message.
    static std::vector<std::string> mediaPaths(const MemoItem& memo);
};

}  // namespace tallowmark
