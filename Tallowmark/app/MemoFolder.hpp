#pragma once
// The media folders of memos: Documents/Images/<identifier>. Removal works on open folder
// handles and never follows a link, so a folder or file that a link points at stays untouched
// wherever it lies, and nothing outside "Images" is ever removed (but the thumbnails kept of the
// folder's pictures, which go with it).

#include <ctime>
#include <string>
#include <vector>

#include "platform/foundation/Uuid.hpp"

namespace tallowmark {

class MemoFolder {
  public:
    // Removes the folders of the memos with these identifiers and everything in them. A link
    // standing in a folder's place is removed as a link. True when nothing of any of them is left
    // (also when there was none); false, logged, when the documents folder is unknown, "Images"
    // is a link or not a folder, or something could not be removed.
    static bool remove(const std::vector<foundation::Uuid>& ids);
    static bool remove(const foundation::Uuid& id) { return remove(std::vector{id}); }
    // The same for an identifier text: only a canonical identifier (upper-case 8-4-4-4-12) names
    // a memo's folder; any other text is refused and removes nothing.
    static bool remove(const std::string& identifier);

    // The folders left behind by memos no longer stored: a run that ended after storing a
    // deletion and before removing its folder leaves one for good. Removes every entry of
    // "Images" named as a memo's identifier (canonical text) whose memo is not in `stored` and
    // that was last changed before `changedBefore` (a memo being made now has its folder before
    // the store holds it). A link goes as a link; "zip" and any other name stay. Returns how many
    // went.
    static std::size_t removeStrays(std::vector<foundation::Uuid> stored, timespec changedBefore);

    // remove(ids) on a worker thread, after any removal asked for before: deleting many memos
    // never waits for the disk on the main thread.
    static void removeLater(std::vector<foundation::Uuid> ids);
    // removeStrays on the same worker, after the removals asked for before.
    static void removeStraysLater(std::vector<foundation::Uuid> stored, timespec changedBefore);
    // Waits until every removal asked for so far has finished (tests, and before the program
    // exits).
    static void waitForRemovals();
};

}  // namespace tallowmark
