#include "platform/foundation/Preferences.hpp"
#include "platform/foundation/TimeStamp.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/ElementRows.hpp"
#include "platform/foundation/IntegrityCheck.hpp"
#include "platform/foundation/JsonArraySlices.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/PendingWrites.hpp"
#include "platform/foundation/PreferencesDatabase.hpp"
#include "platform/foundation/PreferencesRows.hpp"
#include "platform/foundation/PreferencesWriter.hpp"
#include "platform/foundation/StartGate.hpp"
#include "platform/foundation/StoreFiles.hpp"
#include "platform/foundation/StoreRecovery.hpp"
#include "platform/foundation/StoredKind.hpp"
#include "platform/foundation/ValueFiles.hpp"

namespace foundation {

namespace fs = std::filesystem;

namespace {

using stored::kElements;
using stored::Kind;
using stored::kInFile;
constexpr std::size_t kFileThreshold = 256 * 1024;

using Value = PreferenceValue;
using Row = PreferenceRow;

using Outcome = WriteOutcome;

fs::path valuesFolder(const fs::path& file) {
    return PreferencesDatabase::valuesFolder(file);
}

// The database, its write-ahead companions and its value files go aside together, never deleted.
// Returns where the database went.
struct MovedAside {
    fs::path database;
    fs::path values;
};

MovedAside moveAside(const fs::path& file) {
    MovedAside moved;
    std::string stamp = foundation::utcTimeStamp();
    std::string values = "." + valuesFolder(file).filename().string();
    for (const std::string& suffix : {std::string(), std::string("-wal"), std::string("-shm")}) {
        fs::path from = file.string() + suffix;
        std::error_code error;
        if (!fs::exists(from, error))
            continue;
        fs::path to = file.string() + ".unreadable-" + stamp + suffix;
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
    fs::path folder = valuesFolder(file);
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

// A whole value handed to the writer, of its kind.
PendingWork wholeLater(Kind kind, std::string bytes) {
    PendingWork work;
    work.whole = std::make_shared<PendingBytes>(std::move(bytes));
    work.wholeKind = kind;
    return work;
}

Value wholeValue(const PendingWork& work) {
    const std::string& bytes = work.whole->bytes();
    if (work.wholeKind == Kind::Integer)
        return Value{Kind::Integer, {}, std::stoll(bytes)};
    return Value{work.wholeKind, bytes};
}

}  // namespace

struct Preferences::Impl {
    PreferencesDatabase database;
    PreferencesRows storedRows{database};
    std::optional<std::string> openProblem;
    // The integrity check of the store as opened, running beside the first reads; its verdict is
    // acted on (settleIntegrity) before the first write and before a read hands anything out.
    std::unique_ptr<IntegrityCheck> check;

    fs::path storePath;  // the store as named when opened

    explicit Impl(const fs::path& file) : storePath(file) {
        std::string why;
        Opened opened = database.open(file, why);
        if (opened == Opened::Yes) {
            if (file != ":memory:")
                check = std::make_unique<IntegrityCheck>(file);
            if (ElementRows::hasEarlierLayout(database.db))
                moveLayoutAfterStart();
            return;
        }
        recover(file, opened, why);
    }

    // A store that could not be opened, or failed its check: kept in memory for this run when
    // the file may still hold everything, otherwise moved aside and started afresh.
    void recover(const fs::path& file, Opened opened, const std::string& problem) {
        std::string why = problem;
        logError("Could not open the preferences store " + file.string(), why);
        int openCode = database.errorCode();
        database.close();
        if (opened == Opened::Failed) {
            // Readable or not, the store may hold everything: it stays as it is, untouched.
            openProblem = why;
            logError(
                openCode == SQLITE_BUSY || openCode == SQLITE_LOCKED
                    ? "The preferences store is in use elsewhere; keeping values in memory only"
                    : "Keeping values in memory only; the store on disk is left as it was");
            openInMemory();
            return;
        }
        MovedAside moved = moveAside(file);
        if (database.open(file, why) == Opened::Yes) {
            recoverFrom(moved, file);
            return;
        }
        logError("Could not start a fresh preferences store; keeping values in memory only", why);
        openProblem = why;
        database.close();
        openInMemory();
    }

    ~Impl() {
        writer.stop();
        database.close();
    }

    std::optional<Recovery> recovery;

    // What SQLite can still read of the damaged store goes into the fresh one before anything
    // else is written to it.
    void recoverFrom(const MovedAside& moved, const fs::path& file) {
        Recovery told{moved.database.empty() ? file : moved.database};
        if (!moved.database.empty()) {
            RecoveredRows rows =
                recoverStore(moved.database, moved.values, database.db, valuesFolder(file));
            told.values = rows.rows;
            told.complete = rows.complete;
            logError("Recovered " + std::to_string(rows.rows) +
                     " values and elements from the damaged preferences store");
        }
        recovery = told;
    }

    // Called with `database.mutex` held. True when the store was replaced: whatever was read from
    // it before does not count.
    bool settleIntegrity() {
        if (!check)
            return false;
        IntegrityCheck::Verdict verdict = check->verdict();
        check.reset();
        if (verdict.result == IntegrityCheck::Result::ok) {
            removeRetired();
            database.reclaimFreePages();
            return false;
        }
        recover(
            storePath,
            verdict.result == IntegrityCheck::Result::corrupt ? Opened::Corrupt : Opened::Failed,
            "integrity check failed: " + verdict.detail);
        return true;
    }

    void openInMemory() {
        std::string why;
        if (database.open(":memory:", why) != Opened::Yes)
            logError("Could not open an in-memory preferences store", why);
    }

    // Deferred writes go to the writer; its store() makes them durable.
    PreferencesWriter writer{[this](const std::string& key, PendingWork& work, std::string& why,
                                    const std::function<void()>& committed) {
                                 return storeWork(key, work, why, committed);
                             },
                             [this] { moveLayout(); }};
    mutable std::mutex revisionMutex;
    std::map<std::string, std::uint64_t> revisions;

    // The rows of a store of the earlier layout move into their compact table once the window
    // has drawn its first frame (the start gate, on the main thread): at a million memos the
    // move takes many seconds. Until then, and while it runs, the earlier table is read and
    // written as it is.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);

    void moveLayoutAfterStart() {
        std::weak_ptr<int> alive = lifetime;
        MainQueue::async([this, alive] {
            StartGate::whenOpen([this, alive] {
                if (alive.lock())
                    writer.moveLayoutSoon();
            });
        });
    }

    // On the writer thread. The move runs on a connection of its own, so that reads through the
    // store's connection go on meanwhile. Its free pages are given back as well.
    void moveLayout() {
        std::lock_guard oneWriter(database.writeMutex);
        bool open = false;
        {
            std::lock_guard dbLock(database.mutex);
            settleIntegrity();
            open = database.isOpen();
        }
        if (open)
            moveLayoutOnOwnConnection();
    }

    void moveLayoutOnOwnConnection() {
        sqlite3* mover = nullptr;
        std::string why;
        if (sqlite3_open_v2(storePath.c_str(), &mover, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
            why = mover ? sqlite3_errmsg(mover) : "out of memory";
        } else {
            sqlite3_busy_timeout(mover, 60000);
            sqlite3_exec(mover, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
            if (ElementRows::moveToCompactTable(mover, why)) {
                why.clear();
                if (sqlite3_exec(mover, "VACUUM; PRAGMA wal_checkpoint(TRUNCATE);", nullptr,
                                 nullptr, nullptr) != SQLITE_OK) {
                    logError("Could not give the free space of the preferences store back",
                             sqlite3_errmsg(mover));
                }
            }
        }
        sqlite3_close_v2(mover);
        if (!why.empty())
            logError("The preferences store keeps its earlier layout", why);
    }

    void later(const std::string& key, PendingWork work) {
        writer.handOver(key, std::move(work));
        changed(key);
    }

    // Told after a change of the key is visible to reads, so that a reader who sees the new
    // revision also sees the new value.
    void changed(const std::string& key) {
        std::lock_guard lock(revisionMutex);
        ++revisions[key];
    }

    std::uint64_t revision(const std::string& key) const {
        std::lock_guard lock(revisionMutex);
        auto found = revisions.find(key);
        return found == revisions.end() ? 0 : found->second;
    }

    // Everything handed over for the key and not yet stored, oldest first. Called with
    // `database.mutex` held: the writer stores and clears its work under it, so the stored value
    // and this work never both hold the same change.
    PendingWork pending(const std::string& key) const { return writer.pending(key); }

    // ---- Reading

    std::optional<Value> get(const std::string& key, std::string& problem) {
        std::unique_lock lock(database.mutex);
        settleIntegrity();
        PendingWork ahead = pending(key);
        std::optional<Value> value;
        if (!ahead.whole)
            value = storedRows.value(key, problem);
        lock.unlock();
        if (ahead.whole)
            value = wholeValue(ahead);
        if (ahead.changes.empty() || (value && value->kind != Kind::Data) || !problem.empty())
            return value;
        auto changed = withChanges(value ? std::optional(std::move(value->bytes)) : std::nullopt,
                                   ahead.changes);
        return Value{Kind::Data, std::move(*changed)};
    }

    // The rows are read while the integrity check runs; they are handed on only once it found
    // the store sound.
    bool readElements(const std::string& key, ElementsReader& reader) {
        std::lock_guard lock(database.mutex);
        if (!database.select)
            return false;
        PendingWork ahead = pending(key);
        if (ahead.whole || !ahead.changes.empty() || !storedRows.row(key).elements())
            return false;
        std::string why;
        bool read = database.elements->readInBatches(key, reader, why);
        if (settleIntegrity())
            return false;
        database.releaseMapping();
        if (read)
            return true;
        if (!why.empty())
            logError("Could not read the rows of preference \"" + key + "\"", why);
        return false;
    }

    // ---- Writing

    void set(const std::string& key, const Value& value) {
        writer.supersede(key);
        std::string why;
        if (store(key, &value, {}, false, why) != Outcome::Stored)
            logError("Could not store preference \"" + key + "\"", why);
        changed(key);
    }

    Outcome storeWork(const std::string& key, PendingWork& work, std::string& why,
                      const std::function<void()>& committed) {
        std::optional<Value> whole;
        if (work.whole)
            whole = wholeValue(work);
        return store(key, whole ? &*whole : nullptr, work.changes, work.asElements, why, committed);
    }

    bool belongsInFile(const std::string& key, Kind kind, const std::string& bytes) const {
        return database.files && kind != Kind::Integer && bytes.size() >= kFileThreshold &&
               ValueFiles::canHold(key);
    }

    // One durable transaction: the whole value (when given), then the element changes. A value
    // kept as elements stays so. A large whole value's file is complete and durable before the
    // row names it; the file the row named before goes once the new row is committed.
    Outcome store(const std::string& key, const Value* whole,
                  const std::vector<ElementChange>& changes, bool asElements, std::string& why,
                  const std::function<void()>& whileCommitted = {}) {
        std::lock_guard oneWriter(database.writeMutex);
        Row old;
        {
            std::lock_guard lock(database.mutex);
            settleIntegrity();
            if (!database.upsert) {
                why = "the store is not open";
                return Outcome::Drop;
            }
            old = storedRows.row(key);
        }
        if (!whole && changes.empty() && (old.elements() || !old.present)) {
            // Already kept as elements, or nothing stored: no transaction, nothing written.
            std::lock_guard lock(database.mutex);
            if (whileCommitted)
                whileCommitted();
            return Outcome::Stored;
        }
        bool keepElements = old.elements() || asElements || !changes.empty();
        std::optional<std::vector<std::string_view>> slices;
        if (whole && keepElements) {
            if (whole->kind == Kind::Data)
                slices = jsonArraySlices(whole->bytes);
            if (!slices && !changes.empty()) {
                why = "its value is not an array";
                return Outcome::Drop;
            }
        }
        std::optional<std::string> newFile;
        if (whole && !slices && belongsInFile(key, whole->kind, whole->bytes)) {
            newFile = database.files->write(key, whole->bytes, why);
            if (!newFile)
                return Outcome::Retry;
        }
        std::lock_guard lock(database.mutex);
        Outcome outcome = Outcome::Stored;
        bool replacedOld = false;
        if (!database.exec("BEGIN IMMEDIATE", why)) {
            outcome = Outcome::Retry;
        } else {
            outcome =
                storeRows(key, old, whole, slices, newFile, changes, asElements, replacedOld, why);
            bool retiring = replacedOld && !old.fileName.empty() && old.fileName != newFile;
            if (outcome == Outcome::Stored && retiring && !retire(old.fileName, why))
                outcome = Outcome::Retry;
            if (outcome == Outcome::Stored && !database.exec("COMMIT", why))
                outcome = Outcome::Retry;
            if (outcome != Outcome::Stored) {
                sqlite3_exec(database.db, "ROLLBACK", nullptr, nullptr, nullptr);
                database.elements->forget();
            }
        }
        if (outcome != Outcome::Stored) {
            if (newFile)
                database.files->remove(*newFile);
            return outcome;
        }
        if (database.files) {
            removeRetired();
            database.files->removeHalfWritten(key);
        }
        if (whileCommitted)
            whileCommitted();
        return Outcome::Stored;
    }

    // The rows of one store(), inside its transaction.
    Outcome storeRows(const std::string& key, const Row& old, const Value* whole,
                      const std::optional<std::vector<std::string_view>>& slices,
                      const std::optional<std::string>& newFile,
                      const std::vector<ElementChange>& changes, bool asElements, bool& replacedOld,
                      std::string& why) {
        constexpr int kElementsKind = static_cast<int>(Kind::Data) | kElements;
        bool isElements = old.elements();
        if (whole) {
            replacedOld = true;
            if (slices) {
                if (!database.elements->replaceAll(key, *slices, why) ||
                    !upsertRow(key, kElementsKind, {}, 0, why)) {
                    return Outcome::Retry;
                }
                isElements = true;
            } else {
                if (old.elements() && !database.elements->removeKey(key, why))
                    return Outcome::Retry;
                int kind = static_cast<int>(whole->kind) | (newFile ? kInFile : 0);
                if (!upsertRow(key, kind, newFile ? *newFile : whole->bytes, whole->number, why))
                    return Outcome::Retry;
                isElements = false;
            }
        }
        if (!isElements && (asElements || !changes.empty())) {
            // The value written by a program that kept it whole becomes rows, read first.
            std::string problem;
            std::optional<Value> current =
                old.present ? storedRows.value(key, problem) : std::nullopt;
            if (!problem.empty()) {
                why = problem;
                return Outcome::Drop;
            }
            if (!old.present && changes.empty())
                return Outcome::Stored;  // nothing stored to convert; nothing is written
            std::vector<std::string_view> none;
            auto parts = current ? jsonArraySlices(current->bytes) : std::optional(none);
            if (!parts || (current && current->kind != Kind::Data)) {
                why = "its value is not an array";
                return changes.empty() ? Outcome::Stored : Outcome::Drop;
            }
            if (!database.elements->replaceAll(key, *parts, why) ||
                !upsertRow(key, kElementsKind, {}, 0, why)) {
                return Outcome::Retry;
            }
            replacedOld = true;
        }
        for (std::size_t at = 0; at < changes.size(); ++at) {
            const ElementChange& change = changes[at];
            if (std::size_t run = descendingRemovals(changes, at); run > 1) {
                if (!removeRun(key, changes, at, run, why))
                    return Outcome::Retry;
                at += run - 1;
                continue;
            }
            bool ok = true;
            switch (change.op) {
                case ElementChange::Op::Insert:
                    ok = database.elements->insert(key, change.index, change.bytes, why);
                    break;
                case ElementChange::Op::Replace:
                    ok = database.elements->replace(key, change.index, change.bytes, why);
                    break;
                case ElementChange::Op::Remove:
                    ok = database.elements->remove(key, change.index, why);
                    break;
            }
            if (!ok)
                return Outcome::Retry;
        }
        return Outcome::Stored;
    }

    // How many removals from `at` on name ever lower indices: a bulk deletion, removed in one
    // pass over the rows.
    static std::size_t descendingRemovals(const std::vector<ElementChange>& changes,
                                          std::size_t at) {
        std::size_t end = at;
        while (end < changes.size() && changes[end].op == ElementChange::Op::Remove &&
               (end == at || changes[end].index < changes[end - 1].index)) {
            ++end;
        }
        return end - at;
    }

    bool removeRun(const std::string& key, const std::vector<ElementChange>& changes,
                   std::size_t at, std::size_t run, std::string& why) {
        std::vector<std::size_t> indices;
        indices.reserve(run);
        for (std::size_t i = at; i < at + run; ++i)
            indices.push_back(changes[i].index);
        return database.elements->removeDescending(key, indices, why);
    }

    bool upsertRow(const std::string& key, int storedKind, const std::string& bytes,
                   std::int64_t number, std::string& why) {
        sqlite3_bind_text(database.upsert, 1, key.data(), static_cast<int>(key.size()),
                          SQLITE_STATIC);
        sqlite3_bind_int(database.upsert, 2, storedKind);
        if (storedKind & kElements) {
            sqlite3_bind_null(database.upsert, 3);
        } else if (storedKind == static_cast<int>(Kind::Integer)) {
            sqlite3_bind_int64(database.upsert, 3, number);
        } else if (storedKind & kInFile) {
            sqlite3_bind_text64(database.upsert, 3, bytes.data(), bytes.size(), SQLITE_STATIC,
                                SQLITE_UTF8);
        } else {
            sqlite3_bind_blob64(database.upsert, 3, bytes.data(), bytes.size(), SQLITE_STATIC);
        }
        bool ok = sqlite3_step(database.upsert) == SQLITE_DONE;
        if (!ok)
            why = sqlite3_errmsg(database.db);
        sqlite3_reset(database.upsert);
        sqlite3_clear_bindings(database.upsert);
        return ok;
    }

    void removeKey(const std::string& key) {
        writer.supersede(key);
        std::lock_guard oneWriter(database.writeMutex);
        std::lock_guard lock(database.mutex);
        settleIntegrity();
        if (!database.erase)
            return;
        Row old = storedRows.row(key);
        std::string why;
        bool ok = database.exec("BEGIN IMMEDIATE", why);
        if (ok) {
            sqlite3_bind_text(database.erase, 1, key.data(), static_cast<int>(key.size()),
                              SQLITE_STATIC);
            ok = sqlite3_step(database.erase) == SQLITE_DONE;
            if (!ok)
                why = sqlite3_errmsg(database.db);
            sqlite3_reset(database.erase);
            sqlite3_clear_bindings(database.erase);
            ok = ok && database.elements->removeKey(key, why) &&
                 (old.fileName.empty() || retire(old.fileName, why)) &&
                 database.exec("COMMIT", why);
            if (!ok)
                sqlite3_exec(database.db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (!ok) {
            logError("Could not remove preference \"" + key + "\"", why);
            return;
        }
        removeRetired();
    }

    // A value file that a row no longer names is recorded in the transaction that replaced the
    // row, so that one left by a kill before its removal goes at the next start. A file no row
    // ever gave up is never removed: it may be the only copy of a value whose store was lost.
    bool retire(const std::string& name, std::string& why) {
        sqlite3_stmt* statement = nullptr;
        bool ok =
            sqlite3_prepare_v2(database.db, "INSERT OR IGNORE INTO retired_files(name) VALUES (?1)",
                               -1, &statement, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_text(statement, 1, name.data(), static_cast<int>(name.size()),
                              SQLITE_STATIC);
            ok = sqlite3_step(statement) == SQLITE_DONE;
        }
        if (!ok)
            why = sqlite3_errmsg(database.db);
        sqlite3_finalize(statement);
        return ok;
    }

    // Called with `database.mutex` held.
    void removeRetired() {
        if (!database.files)
            return;
        sqlite3_stmt* statement = nullptr;
        std::vector<std::string> names;
        if (sqlite3_prepare_v2(database.db, "SELECT name FROM retired_files", -1, &statement,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                if (name && fs::path(name).filename() == name)
                    names.emplace_back(name);
            }
        }
        sqlite3_finalize(statement);
        if (names.empty() ||
            sqlite3_prepare_v2(database.db, "DELETE FROM retired_files WHERE name = ?1", -1,
                               &statement, nullptr) != SQLITE_OK) {
            return;
        }
        for (const std::string& name : names) {
            if (!database.files->remove(name))
                continue;  // tried again at the next start
            sqlite3_bind_text(statement, 1, name.data(), static_cast<int>(name.size()),
                              SQLITE_STATIC);
            if (sqlite3_step(statement) != SQLITE_DONE)
                logError("Could not clear the record of a removed preference file",
                         sqlite3_errmsg(database.db));
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
    }

    bool renameKey(const std::string& from, const std::string& to) {
        writer.flush();
        std::lock_guard oneWriter(database.writeMutex);
        std::lock_guard lock(database.mutex);
        settleIntegrity();
        if (!database.upsert || storedRows.row(to).present || !storedRows.row(from).present)
            return false;
        std::string why;
        bool ok = database.exec("BEGIN IMMEDIATE", why);
        if (ok) {
            sqlite3_stmt* statement = nullptr;
            ok = sqlite3_prepare_v2(database.db, "UPDATE preferences SET key = ?2 WHERE key = ?1",
                                    -1, &statement, nullptr) == SQLITE_OK;
            if (ok) {
                sqlite3_bind_text(statement, 1, from.data(), static_cast<int>(from.size()),
                                  SQLITE_STATIC);
                sqlite3_bind_text(statement, 2, to.data(), static_cast<int>(to.size()),
                                  SQLITE_STATIC);
                ok = sqlite3_step(statement) == SQLITE_DONE;
            }
            if (!ok)
                why = sqlite3_errmsg(database.db);
            sqlite3_finalize(statement);
            ok = ok && database.elements->renameKey(from, to, why) && database.exec("COMMIT", why);
            if (!ok)
                sqlite3_exec(database.db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (!ok)
            logError("Could not move preference \"" + from + "\" to \"" + to + "\"", why);
        return ok;
    }
};

namespace {

fs::path standardFile() {
    return paths::dataDirectory() / "preferences.sqlite3";
}

std::unique_ptr<Preferences>& standardInstance() {
    static std::unique_ptr<Preferences> instance;
    return instance;
}

std::mutex& standardMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<std::int64_t> parseInteger(const std::string& text) {
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

}  // namespace

Preferences& Preferences::standard() {
    std::lock_guard lock(standardMutex());
    auto& instance = standardInstance();
    if (!instance)
        instance = std::make_unique<Preferences>(standardFile());
    return *instance;
}

bool Preferences::flushAll() {
    std::lock_guard lock(standardMutex());
    if (auto& instance = standardInstance())
        return instance->flush();
    return true;
}

bool Preferences::flushAll(std::chrono::milliseconds within) {
    std::lock_guard lock(standardMutex());
    if (auto& instance = standardInstance())
        return instance->flush(within);
    return true;
}

void Preferences::resetStandardForTests() {
    std::lock_guard lock(standardMutex());
    standardInstance().reset();  // closed before it opens again, as at a new start
    standardInstance() = std::make_unique<Preferences>(standardFile());
}

Preferences::Preferences(const fs::path& file) : impl_(std::make_unique<Impl>(file)) {}

Preferences::~Preferences() = default;

std::optional<std::string> Preferences::openProblem() const {
    std::lock_guard lock(impl_->database.mutex);
    impl_->settleIntegrity();
    return impl_->openProblem;
}

std::optional<std::string> Preferences::data(const std::string& key) const {
    std::string problem;
    return data(key, problem);
}

std::optional<std::string> Preferences::data(const std::string& key, std::string& problem) const {
    problem.clear();
    auto value = impl_->get(key, problem);
    if (!value || value->kind == Kind::Integer)
        return std::nullopt;
    return std::move(value->bytes);
}

bool Preferences::readElements(const std::string& key, ElementsReader& reader) const {
    return impl_->readElements(key, reader);
}

void Preferences::setData(const std::string& key, const std::string& bytes) {
    impl_->set(key, {Kind::Data, bytes});
}

void Preferences::setDataLater(const std::string& key, std::string bytes) {
    impl_->later(key, {std::make_shared<PendingBytes>(std::move(bytes)), {}, false});
}

void Preferences::setDataLater(const std::string& key, std::function<std::string()> produce) {
    impl_->later(key, {std::make_shared<PendingBytes>(std::move(produce)), {}, false});
}

void Preferences::insertElementLater(const std::string& key, std::size_t index,
                                     std::string element) {
    impl_->later(key, {nullptr, {{ElementChange::Op::Insert, index, std::move(element)}}});
}

void Preferences::replaceElementLater(const std::string& key, std::size_t index,
                                      std::string element) {
    impl_->later(key, {nullptr, {{ElementChange::Op::Replace, index, std::move(element)}}});
}

void Preferences::removeElementLater(const std::string& key, std::size_t index) {
    impl_->later(key, {nullptr, {{ElementChange::Op::Remove, index, {}}}});
}

void Preferences::removeElementsLater(const std::string& key, std::vector<std::size_t> indices) {
    std::sort(indices.begin(), indices.end(), std::greater<>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    if (indices.empty())
        return;
    PendingWork work;
    work.changes.reserve(indices.size());
    for (std::size_t index : indices)
        work.changes.push_back({ElementChange::Op::Remove, index, {}});
    impl_->later(key, std::move(work));
}

bool Preferences::keptAsElements(const std::string& key) const {
    std::lock_guard lock(impl_->database.mutex);
    return impl_->storedRows.row(key).elements();
}

bool Preferences::contains(const std::string& key) const {
    std::lock_guard lock(impl_->database.mutex);
    return impl_->storedRows.row(key).present || !impl_->pending(key).empty();
}

std::optional<Preferences::Recovery> Preferences::takeRecovery() {
    std::lock_guard lock(impl_->database.mutex);
    impl_->settleIntegrity();
    return std::exchange(impl_->recovery, std::nullopt);
}

void Preferences::setWriteDroppedHandler(WriteProblemHandler handler) {
    impl_->writer.setDroppedHandler(std::move(handler));
}

void Preferences::keepAsElementsLater(const std::string& key) {
    impl_->later(key, {nullptr, {}, true});
}

bool Preferences::flush() {
    return impl_->writer.flush();
}

bool Preferences::flush(std::chrono::milliseconds within) {
    return impl_->writer.flush(within);
}

void Preferences::whenDurable(const std::string& key, std::function<void()> action) {
    impl_->writer.whenDurable(key, std::move(action));
}

std::size_t Preferences::unsavedChanges() const {
    return impl_->writer.unsavedChanges();
}

void Preferences::setWriteProblemHandler(WriteProblemHandler handler) {
    impl_->writer.setProblemHandler(std::move(handler));
}

std::optional<std::string> Preferences::string(const std::string& key) const {
    std::string problem;
    auto value = impl_->get(key, problem);
    if (!value)
        return std::nullopt;
    if (value->kind == Kind::Integer)
        return std::to_string(value->number);
    if (value->kind != Kind::Text)
        return std::nullopt;
    return std::move(value->bytes);
}

void Preferences::setString(const std::string& key, const std::string& value) {
    impl_->set(key, {Kind::Text, value});
}

void Preferences::setStringLater(const std::string& key, std::string value) {
    impl_->later(key, wholeLater(Kind::Text, std::move(value)));
}

void Preferences::setBooleanLater(const std::string& key, bool value) {
    impl_->later(key, wholeLater(Kind::Integer, value ? "1" : "0"));
}

std::optional<bool> Preferences::boolean(const std::string& key) const {
    auto number = integer(key);
    if (number)
        return *number != 0;
    auto text = string(key);
    if (text == "true" || text == "YES")
        return true;
    if (text == "false" || text == "NO")
        return false;
    return std::nullopt;
}

void Preferences::setBoolean(const std::string& key, bool value) {
    impl_->set(key, {Kind::Integer, {}, value ? 1 : 0});
}

std::optional<std::int64_t> Preferences::integer(const std::string& key) const {
    std::string problem;
    auto value = impl_->get(key, problem);
    if (!value)
        return std::nullopt;
    if (value->kind == Kind::Integer)
        return value->number;
    if (value->kind == Kind::Text)
        return parseInteger(value->bytes);
    return std::nullopt;
}

void Preferences::setInteger(const std::string& key, std::int64_t value) {
    impl_->set(key, {Kind::Integer, {}, value});
}

void Preferences::remove(const std::string& key) {
    impl_->removeKey(key);
    impl_->changed(key);
}

bool Preferences::renameKey(const std::string& from, const std::string& to) {
    bool renamed = impl_->renameKey(from, to);
    impl_->changed(from);
    impl_->changed(to);
    return renamed;
}

std::uint64_t Preferences::revision(const std::string& key) const {
    return impl_->revision(key);
}

}  // namespace foundation
