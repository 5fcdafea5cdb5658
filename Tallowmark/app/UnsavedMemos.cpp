/*
 * Keeps the memo collection on disk when a run ends with changes not yet stored, and hands it back
 * to the store at the next start. `keep` writes the preferences' current data to `file()` only
 * when saves are still pending. `adopt` reads that file once per run, stores its content, and
 * deletes the file only after the store reports it durable. An atomic flag makes adoption happen
 * at most once, and an inode check keeps a newer file saved under the same name.
 */
#include "Tallowmark/app/UnsavedMemos.hpp"

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/Preferences.hpp"

namespace tallowmark {

namespace {

std::atomic<bool> adoptedThisRun{false};

std::optional<ino_t> inodeOf(const std::filesystem::path& path) {
    // `lstat` describes the path itself without following a link; any failure, including a missing
    // file, gives no inode.
    struct stat facts {};
    if (::lstat(path.c_str(), &facts) != 0)
        return std::nullopt;
    return facts.st_ino;
}

// Whether every change of the memos handed to the store is stored: a durability action asked for
// now runs at once exactly then.
bool memosStored(foundation::Preferences& preferences) {
    // The flag is shared so that a callback run later, after the function has returned, still
    // writes to live memory; in that case the answer here is false.
    auto stored = std::make_shared<std::atomic<bool>>(false);
    preferences.whenDurable(Memo::kStorageKey, [stored] { *stored = true; });
    return *stored;
}

}  // namespace

std::filesystem::path UnsavedMemos::file() {
    return foundation::paths::dataDirectory() / "memos-not-stored.json";
}

bool UnsavedMemos::keep() {
    auto& preferences = foundation::Preferences::standard();
    // With an open problem, or nothing pending, nothing is written and the call reports success.
    if (preferences.openProblem() || memosStored(preferences))
        return true;
    std::optional<std::string> collection = preferences.data(Memo::kStorageKey);
    if (!collection)
        return true;
    std::string why;
    // The write is atomic, so a failure leaves no half-written file; the reason is placed in `why`
    // for the log.
    if (!foundation::paths::writeFileAtomically(file(), *collection, &why)) {
        foundation::logError(
            "The memos not stored could not be kept for the next start either; "
            "what changed since the last save is lost",
            why);
        return false;
    }
    foundation::logError("The memos could not be stored before the end; they are kept in " +
                         file().string() + " and stored at the next start");
    return true;
}

void UnsavedMemos::adopt() {
    const std::filesystem::path kept = file();
    std::optional<ino_t> inode = inodeOf(kept);
    // The flag is set only once a file exists, so a call that finds no file leaves a later call in
    // the same run free to adopt.
    if (!inode || adoptedThisRun.exchange(true))
        return;
    std::optional<std::string> collection = foundation::paths::readFile(kept);
    // Content that does not decode as memo items is left in place for the user, and `adopt` will
    // not try again this run.
    if (!collection || !decodeMemoItems(*collection)) {
        foundation::logError(
            "The memos kept at the end of the last run cannot be read; they stay "
            "in " +
            kept.string());
        return;
    }
    auto& preferences = foundation::Preferences::standard();
    // The once-per-run flag is already set, so the file waits for the next start.
    if (auto problem = preferences.openProblem()) {
        foundation::logError("The memos kept at the end of the last run wait in " + kept.string() +
                                 " until the store can be opened",
                             *problem);
        return;
    }
    preferences.setDataLater(Memo::kStorageKey, std::move(*collection));
    // A later run's end may have kept newer memos under the same name meanwhile: only this file
    // goes.
    preferences.whenDurable(Memo::kStorageKey, [kept, inode] {
        std::error_code ignored;
        // A newer file written under the same name meanwhile has another inode and stays; the
        // removal error is ignored.
        if (inodeOf(kept) == inode)
            std::filesystem::remove(kept, ignored);
    });
    foundation::logInfo("The memos kept at the end of the last run are stored again");
}

}  // namespace tallowmark
