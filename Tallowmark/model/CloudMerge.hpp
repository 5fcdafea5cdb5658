#pragma once
// Merging the cloud copy of the collection into the stored one: the stored memos stay as they
// are and every cloud memo whose identifier is absent is appended, newest first. Pure: runs in the
// background on bytes read on the main thread.

#include <optional>
#include <string>

namespace tallowmark {

struct CloudMerge {
    bool announce = false;                  // tell the screen to reload
    std::optional<std::string> storeBytes;  // the new stored collection, when it changed

    // `stored` is the value under the collection key when the merge began (none: nothing stored).
    static CloudMerge make(const std::optional<std::string>& stored, const std::string& cloudBytes);
};

}  // namespace tallowmark
