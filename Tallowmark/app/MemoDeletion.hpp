#pragma once
// Deleting memos: out of the store, their media folders removed once the store holds the
// deletion durably (on a worker thread: flush the store, then MemoFolder::waitForRemovals()),
// their pending reminders withdrawn (a folder and a reminder whose identifier a memo that stays
// also bears are kept for it), and "TRASH_ITEM" posted for each so that a composer editing one
// of them lets it go. A large deletion spreads its notices and the withdrawal of its reminders
// over the next turns of the main queue, and its later notices carry only the memo's identifier.
// Recordings in "AudioFiles", imported files in "Files" and earlier exports stay on disk.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Tallowmark/model/Memo.hpp"

namespace notify {
class NotificationCenter;
}

namespace tallowmark {

class MemoDeletion {
  public:
    // Where reminders are withdrawn: the program's notification centre unless one is set here.
    static void useReminderCenter(notify::NotificationCenter* center);

    // Deletes the memo at `index` of the store's items. False when there is none.
    static bool deleteMemo(Memo& store, std::size_t index, const void* sender);
    // Deletes every stored memo whose identifier text is one of `ids` (compared as whole texts),
    // in one change of the store; identifiers of memos no longer stored are skipped. Returns how
    // many memos went.
    static std::size_t deleteMemos(Memo& store, const std::vector<std::string>& ids,
                                   const void* sender);

    // How many "TRASH_ITEM" notices one turn of the main queue posts; the rest follow in the
    // next turns.
    static constexpr std::size_t kTrashNoticesPerTurn = 2000;

  private:
    // What a deletion took out of the store: every identifier, and the first memos whole.
    struct Removed {
        std::vector<MemoItem> told;
        std::vector<foundation::Uuid> identifiers;
    };
    // Sorted, each once.
    static std::vector<foundation::Uuid> identifiersNamedBy(const std::vector<std::string>& keys);
    // `gone`: the identifiers of the removed memos, sorted, each once.
    static void letGo(const Memo& store, Removed removed, std::vector<foundation::Uuid> gone,
                      const void* sender);
    static void withdrawReminders(const std::vector<foundation::Uuid>& ids);
    static void tellTrashed(std::shared_ptr<Removed> removed, std::size_t from, const void* sender);
};

}  // namespace tallowmark
