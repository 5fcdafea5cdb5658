#pragma once
// Merging the cloud copy of the collection into the stored one: the stored memos stay as they
// are and every cloud memo whose identifier is absent is added, newest first. Pure: runs in the
// background.

#include <optional>
#include <string>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"

namespace tallowmark {

struct CloudMerge {
    bool announce = false;                  // tell the screen to reload
    std::optional<std::string> storeBytes;  // the new stored collection, when it changed

    // `stored` is the value under the collection key when the merge began (none: nothing
    // stored); `cloud` the records of the cloud copy that decode. Used where no store is open.
    static CloudMerge make(const std::optional<std::string>& stored,
                           const std::vector<MemoItem>& cloud, const std::string& cloudBytes,
                           bool cloudReadable);

    // The cloud memos whose identifier `local` lacks, each once, newest first.
    static std::vector<MemoItem> additions(const std::vector<MemoItem>& local,
                                           std::vector<MemoItem> cloud);
};

}  // namespace tallowmark
