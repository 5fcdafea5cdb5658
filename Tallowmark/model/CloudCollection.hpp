#pragma once
// The cloud copy of the collection ("userinfo.info") as another computer left it. It is read
// record by record, so one record this program cannot read costs that record, not the others;
// and a copy that does not read whole is never written over: it is first kept aside, under a
// name of its own beside it, for the user to recover what only it holds.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"

namespace tallowmark {

struct CloudCollection {
    std::vector<MemoItem> memos;  // every record that decodes, in the copy's order
    bool readable = false;        // the whole copy decoded
    bool holdsData = false;       // more than nothing (an empty file or null)

    static CloudCollection read(std::string bytes);

    // Whether the copy at `path` would be lost if written over: it holds data and does not
    // read whole.
    bool worthKeeping() const { return holdsData && !readable; }

    // Moves the copy at `path` to "userinfo.unreadable-<time>.info" beside it (never over another
    // file), after checking that it still holds `bytes`. The new path, or nothing.
    static std::optional<std::filesystem::path> keepAside(const std::filesystem::path& path,
                                                          const std::string& bytes);

    // Called before `path` is replaced: keeps an unreadable copy aside. False when such a copy
    // is there and could not be kept aside, so it must not be replaced. The worker only: it
    // remembers which copies it wrote itself, to skip reading those again.
    static bool makeRoomAt(const std::filesystem::path& path);
    static void wroteAt(const std::filesystem::path& path);
};

}  // namespace tallowmark
