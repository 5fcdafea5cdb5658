#pragma once
// What stands in the way of the memo store on disk, as far as the system shows it, so that an
// alert can name the cause and the remedy instead of guessing at a full disk: a folder where the
// store's file belongs, a file-size limit on the session (`ulimit -f`), or a disk with no room.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tallowmark {

struct StoreTrouble {
    enum class Cause { unknown, folderInPlace, fileSizeLimit, diskFull };

    Cause cause = Cause::unknown;
    std::filesystem::path store;      // the store's file
    std::uint64_t sizeLimit = 0;      // bytes a file may reach, for fileSizeLimit
    std::uint64_t availableRoom = 0;  // bytes free on the store's disk, for diskFull

    // Looks at the store's file, the process's file-size limit (a cause when the store's files
    // come near it) and the store's disk, in this order.
    static StoreTrouble find(const std::filesystem::path& store);
    static StoreTrouble findForStandardStore();

    // One clause for an alert, without a final full stop, e.g. "the disk is full (12 KB left):
    // free some space and start Tallowmark again". `then` is what the user does once the cause is
    // gone ("start Tallowmark again").
    std::string remedy(const std::string& then) const;
};

}  // namespace tallowmark
