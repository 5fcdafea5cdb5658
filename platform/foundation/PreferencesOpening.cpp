/*
 * Opens a preferences store into the shared database, and handles one that cannot be opened or
 * later fails its integrity check. A store SQLite calls corrupt is moved aside and replaced by a
 * fresh one holding what can be read of it; any other failure leaves the file untouched and keeps
 * values in memory. An opened store on disk gets an IntegrityCheck, whose verdict settleIntegrity
 * acts on once. moveLayout and startLog take writeMutex before mutex.
 */
#include "platform/foundation/PreferencesOpening.hpp"

#include <string>
#include <utility>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/StoreRecovery.hpp"
#include "platform/foundation/TimeStamp.hpp"

namespace foundation {

namespace fs = std::filesystem;

PreferencesOpening::PreferencesOpening(PreferencesDatabase& database,
                                       PreferencesRetiredFiles& retired,
                                       std::function<void()> whenSound)
    : database_(database), retired_(retired), whenSound_(std::move(whenSound)) {}

bool PreferencesOpening::open(const fs::path& file) {
    // Kept for settleIntegrity and the layout move, which recover or reopen the store by this
    // name.
    storePath_ = file;
    std::string why;
    Opened opened = database_.open(file, why);
    if (opened == Opened::Yes) {
        // A store in memory has no file to check, so settleIntegrity returns false for it at once.
        if (file != ":memory:")
            check_ = std::make_unique<IntegrityCheck>(file);
        return ElementRows::hasEarlierLayout(database_.db);
    }
    recover(file, opened, why);
    return false;
}

void PreferencesOpening::recover(const fs::path& file, Opened opened, const std::string& problem) {
    std::string why = problem;
    logError("Could not open the preferences store " + file.string(), why);
    // Read before close, which drops the connection the code belongs to; busy or locked means
    // another connection holds the store.
    int openCode = database_.errorCode();
    database_.close();
    if (opened == Opened::Failed) {
        // Readable or not, the store may hold everything: it stays as it is, untouched.
        openProblem_ = why;
        logError(openCode == SQLITE_BUSY || openCode == SQLITE_LOCKED
                     ? "The preferences store is in use elsewhere; keeping values in memory only"
                     : "Keeping values in memory only; the store on disk is left as it was");
        openInMemory();
        return;
    }
    // The damaged files go aside first, so the open below creates a fresh store at the same path.
    MovedAside moved = moveAside(file);
    if (database_.open(file, why) == Opened::Yes) {
        recoverFrom(moved, file);
        return;
    }
    logError("Could not start a fresh preferences store; keeping values in memory only", why);
    openProblem_ = why;
    database_.close();
    openInMemory();
}

// What SQLite can still read of the damaged store goes into the fresh one before anything
// else is written to it.
void PreferencesOpening::recoverFrom(const MovedAside& moved, const fs::path& file) {
    // Without a moved-aside database there is nothing to read back, and the recovery names the
    // original path.
    Preferences::Recovery told{moved.database.empty() ? file : moved.database};
    if (!moved.database.empty()) {
        RecoveredRows rows = recoverStore(moved.database, moved.values, database_.db,
                                          PreferencesDatabase::valuesFolder(file));
        told.values = rows.rows;
        told.complete = rows.complete;
        logError("Recovered " + std::to_string(rows.rows) +
                 " values and elements from the damaged preferences store");
    }
    recovery_ = told;
}

bool PreferencesOpening::settleIntegrity() {
    if (!check_)
        return false;
    IntegrityCheck::Verdict verdict = check_->verdict();
    // Resetting the check makes its verdict count once; every later call returns false.
    check_.reset();
    if (verdict.result == IntegrityCheck::Result::ok) {
        // Only a sound store loses the files its rows gave up and has its pages reclaimed; a store
        // about to be replaced keeps everything.
        retired_.removeAll();
        database_.reclaimFreePages();
        whenSound_();
        return false;
    }
    // A corrupt verdict moves the store aside; any other failed check is treated as a failed open,
    // leaving the file as it was.
    recover(storePath_,
            verdict.result == IntegrityCheck::Result::corrupt ? Opened::Corrupt : Opened::Failed,
            "integrity check failed: " + verdict.detail);
    return true;
}

void PreferencesOpening::openInMemory() {
    std::string why;
    // A failure leaves nothing open, so isOpen is false and writes report the store as not open.
    if (database_.open(":memory:", why) != Opened::Yes)
        logError("Could not open an in-memory preferences store", why);
}

void PreferencesOpening::moveLayout() {
    // writeMutex stays held across the move so no write runs meanwhile; the database mutex is
    // released before it so reads go on.
    std::lock_guard oneWriter(database_.writeMutex);
    bool open = false;
    {
        std::lock_guard dbLock(database_.mutex);
        // The verdict is settled first, so rows are not moved within a store about to be replaced.
        settleIntegrity();
        open = database_.isOpen();
    }
    if (open)
        moveLayoutOnOwnConnection();
}

void PreferencesOpening::startLog() {
    std::lock_guard oneWriter(database_.writeMutex);
    std::lock_guard lock(database_.mutex);
    std::string why;
    if (database_.isOpen() && !database_.startLog(why))
        logError("Could not start the log of the preferences store", why);
}

void PreferencesOpening::moveLayoutOnOwnConnection() {
    sqlite3* mover = nullptr;
    std::string why;
    if (sqlite3_open_v2(storePath_.c_str(), &mover, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        why = mover ? sqlite3_errmsg(mover) : "out of memory";
    } else {
        // Waits up to sixty seconds for locks the store's own connection holds, instead of failing
        // at once.
        sqlite3_busy_timeout(mover, 60000);
        sqlite3_exec(mover, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        if (ElementRows::moveToCompactTable(mover, why)) {
            why.clear();
            // VACUUM gives the freed pages back and the checkpoint empties the log both filled; a
            // failure is only logged, as the rows are already moved.
            if (sqlite3_exec(mover, "VACUUM; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr,
                             nullptr) != SQLITE_OK) {
                logError("Could not give the free space of the preferences store back",
                         sqlite3_errmsg(mover));
            }
        }
    }
    sqlite3_close_v2(mover);
    if (!why.empty())
        logError("The preferences store keeps its earlier layout", why);
}

PreferencesOpening::MovedAside PreferencesOpening::moveAside(const fs::path& file) {
    MovedAside moved;
    // One stamp for every moved file, so the database, its companions and its folder share a name.
    std::string stamp = foundation::utcTimeStamp();
    for (const std::string& suffix : {std::string(), std::string("-wal"), std::string("-shm")}) {
        fs::path from = file.string() + suffix;
        std::error_code error;
        if (!fs::exists(from, error))
            continue;
        fs::path to = file.string() + ".unreadable-" + stamp + suffix;
        // A taken name gets a counter before the suffix, so prefs.db.unreadable-STAMP-2-wal
        // follows prefs.db.unreadable-STAMP-wal.
        for (int n = 2; fs::exists(to, error); ++n) {
            to = file.string() + ".unreadable-" + stamp + "-" + std::to_string(n) + suffix;
        }
        fs::rename(from, to, error);
        if (error) {
            logError("Could not move the unreadable preferences store aside", error.message());
        } else {
            logError("Unreadable preferences store kept as " + to.string());
            if (suffix.empty())
                moved.database = to;
        }
    }
    std::error_code error;
    fs::path folder = PreferencesDatabase::valuesFolder(file);
    // No values folder leaves nothing more to move; values stays empty then, as it does when the
    // rename fails.
    if (!fs::exists(folder, error))
        return moved;
    fs::path to = folder.string() + ".unreadable-" + stamp;
    for (int n = 2; fs::exists(to, error); ++n)
        to = folder.string() + ".unreadable-" + stamp + "-" + std::to_string(n);
    fs::rename(folder, to, error);
    if (error) {
        logError("Could not move the unreadable preference files aside", error.message());
    } else {
        moved.values = to;
    }
    return moved;
}

}  // namespace foundation
