/*
 * Writes one key's value into the preferences store, either as a single row holding bytes, a
 * number or a value file's name, or as a marker row over element rows, to which element changes
 * are applied. store holds writeMutex for the whole write but the database mutex only around
 * reading the old row and around the transaction, so a large value file is written while reads go
 * on. Each write calls settle_ under the database mutex first. A file a row gives up is retired
 * inside the transaction and removed only after the commit.
 */
#include "platform/foundation/PreferencesRowWrites.hpp"

#include <utility>

#include "platform/foundation/JsonArraySlices.hpp"
#include "platform/foundation/Log.hpp"

namespace foundation {

namespace {
using stored::kElements;
using stored::Kind;
using stored::kInFile;
// Values this large and more live in files of their own beside the database.
constexpr std::size_t kFileThreshold = 256 * 1024;
}  // namespace

PreferencesRowWrites::PreferencesRowWrites(PreferencesDatabase& database,
                                           const PreferencesRows& rows,
                                           PreferencesRetiredFiles& retired,
                                           std::function<void()> settle)
    : database_(database), rows_(rows), retired_(retired), settle_(std::move(settle)) {}

bool PreferencesRowWrites::belongsInFile(const std::string& key, Kind kind,
                                         const std::string& bytes) const {
    // Integers never go to a file, nor does anything of a store in memory; a 300 KiB string does
    // when canHold accepts its key.
    return database_.files && kind != Kind::Integer && bytes.size() >= kFileThreshold &&
           ValueFiles::canHold(key);
}

WriteOutcome PreferencesRowWrites::store(const std::string& key, const PreferenceValue* whole,
                                         const std::vector<ElementChange>& changes, bool asElements,
                                         std::string& why,
                                         const std::function<void()>& whileCommitted) {
    std::lock_guard oneWriter(database_.writeMutex);
    PreferenceRow old;
    {
        std::lock_guard lock(database_.mutex);
        settle_();
        if (!database_.upsert) {
            why = "the store is not open";
            return WriteOutcome::Drop;
        }
        // No other write can change this row before the transaction below, since writeMutex stays
        // held.
        old = rows_.row(key);
    }
    // Nothing to write; whileCommitted still runs under the database mutex, as on the commit path.
    if (!whole && changes.empty() && (old.elements() || !old.present)) {
        // Already kept as elements, or nothing stored: no transaction, nothing written.
        std::lock_guard lock(database_.mutex);
        if (whileCommitted)
            whileCommitted();
        return WriteOutcome::Stored;
    }
    // A value kept as elements stays so when rewritten; a request for elements or any change also
    // needs element rows.
    bool keepElements = old.elements() || asElements || !changes.empty();
    std::optional<std::vector<std::string_view>> slices;
    if (whole && keepElements) {
        // Only Data is split; a value that is not an array gives no slices and is stored whole,
        // unless changes must apply to it.
        if (whole->kind == Kind::Data)
            slices = jsonArraySlices(whole->bytes);
        if (!slices && !changes.empty()) {
            why = "its value is not an array";
            return WriteOutcome::Drop;
        }
    }
    std::optional<std::string> newFile;
    // Written before the transaction and outside the database mutex; a failed write asks for a
    // retry.
    if (whole && !slices && belongsInFile(key, whole->kind, whole->bytes)) {
        newFile = database_.files->write(key, whole->bytes, why);
        if (!newFile)
            return WriteOutcome::Retry;
    }
    std::lock_guard lock(database_.mutex);
    WriteOutcome outcome = WriteOutcome::Stored;
    bool replacedOld = false;
    // IMMEDIATE takes the write lock at once, so a busy store fails here before any row is
    // touched.
    if (!database_.exec("BEGIN IMMEDIATE", why)) {
        outcome = WriteOutcome::Retry;
    } else {
        outcome =
            storeRows(key, old, whole, slices, newFile, changes, asElements, replacedOld, why);
        // The old file is retired only when its row was replaced and the new row names another
        // file; an absent newFile never equals a name.
        bool retiring = replacedOld && !old.fileName.empty() && old.fileName != newFile;
        if (outcome == WriteOutcome::Stored && retiring && !retired_.retire(old.fileName, why))
            outcome = WriteOutcome::Retry;
        if (outcome == WriteOutcome::Stored && !database_.exec("COMMIT", why))
            outcome = WriteOutcome::Retry;
        if (outcome != WriteOutcome::Stored) {
            // The rollback undoes every row and retirement of this transaction, and elements is
            // told to forget.
            sqlite3_exec(database_.db, "ROLLBACK", nullptr, nullptr, nullptr);
            database_.elements->forget();
        }
    }
    if (outcome != WriteOutcome::Stored) {
        // No committed row names the new file, so it goes.
        if (newFile)
            database_.files->remove(*newFile);
        return outcome;
    }
    if (database_.files) {
        // Removal comes after the commit, as a file retired in a rolled-back transaction is still
        // named by its row.
        retired_.removeAll();
        database_.files->removeHalfWritten(key);
    }
    if (whileCommitted)
        whileCommitted();
    return WriteOutcome::Stored;
}

// The rows of one store(), inside its transaction.
WriteOutcome PreferencesRowWrites::storeRows(
    const std::string& key, const PreferenceRow& old, const PreferenceValue* whole,
    const std::optional<std::vector<std::string_view>>& slices,
    const std::optional<std::string>& newFile, const std::vector<ElementChange>& changes,
    bool asElements, bool& replacedOld, std::string& why) {
    // The marker row of a value kept as elements: Data kind with the kElements flag and a null
    // value.
    constexpr int kElementsKind = static_cast<int>(Kind::Data) | kElements;
    bool isElements = old.elements();
    if (whole) {
        replacedOld = true;
        if (slices) {
            if (!database_.elements->replaceAll(key, *slices, why) ||
                !upsertRow(key, kElementsKind, {}, 0, why)) {
                return WriteOutcome::Retry;
            }
            isElements = true;
        } else {
            // Going from elements to a whole row drops the element rows first, so none stay under
            // the key.
            if (old.elements() && !database_.elements->removeKey(key, why))
                return WriteOutcome::Retry;
            // A value in a file keeps its kind with kInFile added, and its row holds the file name
            // instead of the bytes.
            int kind = static_cast<int>(whole->kind) | (newFile ? kInFile : 0);
            if (!upsertRow(key, kind, newFile ? *newFile : whole->bytes, whole->number, why))
                return WriteOutcome::Retry;
            isElements = false;
        }
    }
    if (!isElements && (asElements || !changes.empty())) {
        // The value written by a program that kept it whole becomes rows, read first.
        std::string problem;
        std::optional<PreferenceValue> current =
            old.present ? rows_.value(key, problem) : std::nullopt;
        // A value that cannot be read drops the write instead of retrying it.
        if (!problem.empty()) {
            why = problem;
            return WriteOutcome::Drop;
        }
        if (!old.present && changes.empty())
            return WriteOutcome::Stored;  // nothing stored to convert; nothing is written
        std::vector<std::string_view> none;
        // With no stored value the element list starts empty, so changes apply to an empty array.
        auto parts = current ? jsonArraySlices(current->bytes) : std::optional(none);
        if (!parts || (current && current->kind != Kind::Data)) {
            why = "its value is not an array";
            // A value that is not a Data array stays whole: its changes are dropped, and without
            // changes the write succeeds unchanged.
            return changes.empty() ? WriteOutcome::Stored : WriteOutcome::Drop;
        }
        if (!database_.elements->replaceAll(key, *parts, why) ||
            !upsertRow(key, kElementsKind, {}, 0, why)) {
            return WriteOutcome::Retry;
        }
        replacedOld = true;
    }
    for (std::size_t at = 0; at < changes.size(); ++at) {
        const ElementChange& change = changes[at];
        // Removals at 7, 4 and 1 go in one removeDescending call and at skips past them; a
        // following removal at 5 starts a new run.
        if (std::size_t run = descendingRemovals(changes, at); run > 1) {
            if (!removeRun(key, changes, at, run, why))
                return WriteOutcome::Retry;
            at += run - 1;
            continue;
        }
        bool ok = true;
        switch (change.op) {
            case ElementChange::Op::Insert:
                ok = database_.elements->insert(key, change.index, change.bytes, why);
                break;
            case ElementChange::Op::Replace:
                ok = database_.elements->replace(key, change.index, change.bytes, why);
                break;
            case ElementChange::Op::Remove:
                ok = database_.elements->remove(key, change.index, why);
                break;
        }
        if (!ok)
            return WriteOutcome::Retry;
    }
    return WriteOutcome::Stored;
}

// How many removals from `at` on name ever lower indices: a bulk deletion, removed in one
// pass over the rows.
std::size_t PreferencesRowWrites::descendingRemovals(const std::vector<ElementChange>& changes,
                                                     std::size_t at) {
    std::size_t end = at;
    // Equal indices, 3 then 3, end the run; a non-removal at `at` gives 0 and a lone removal 1,
    // both applied one by one.
    while (end < changes.size() && changes[end].op == ElementChange::Op::Remove &&
           (end == at || changes[end].index < changes[end - 1].index)) {
        ++end;
    }
    return end - at;
}

bool PreferencesRowWrites::removeRun(const std::string& key,
                                     const std::vector<ElementChange>& changes, std::size_t at,
                                     std::size_t run, std::string& why) {
    std::vector<std::size_t> indices;
    indices.reserve(run);
    for (std::size_t i = at; i < at + run; ++i)
        indices.push_back(changes[i].index);
    return database_.elements->removeDescending(key, indices, why);
}

bool PreferencesRowWrites::upsertRow(const std::string& key, int storedKind,
                                     const std::string& bytes, std::int64_t number,
                                     std::string& why) {
    // The SQLITE_STATIC binds point into key and bytes, which live through the step; reset and
    // cleared bindings leave the shared statement holding neither.
    sqlite3_bind_text(database_.upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(database_.upsert, 2, storedKind);
    // Column 3 by kind: null for elements, the number for integers, the file name as text for a
    // value in a file, otherwise the bytes as a blob.
    if (storedKind & kElements) {
        sqlite3_bind_null(database_.upsert, 3);
    } else if (storedKind == static_cast<int>(Kind::Integer)) {
        sqlite3_bind_int64(database_.upsert, 3, number);
    } else if (storedKind & kInFile) {
        sqlite3_bind_text64(database_.upsert, 3, bytes.data(), bytes.size(), SQLITE_STATIC,
                            SQLITE_UTF8);
    } else {
        sqlite3_bind_blob64(database_.upsert, 3, bytes.data(), bytes.size(), SQLITE_STATIC);
    }
    bool ok = sqlite3_step(database_.upsert) == SQLITE_DONE;
    if (!ok)
        why = sqlite3_errmsg(database_.db);
    sqlite3_reset(database_.upsert);
    sqlite3_clear_bindings(database_.upsert);
    return ok;
}

void PreferencesRowWrites::remove(const std::string& key) {
    std::lock_guard oneWriter(database_.writeMutex);
    std::lock_guard lock(database_.mutex);
    settle_();
    if (!database_.erase)
        return;
    // Read for the value file it names, retired in the same transaction as the erase.
    PreferenceRow old = rows_.row(key);
    std::string why;
    bool ok = database_.exec("BEGIN IMMEDIATE", why);
    if (ok) {
        sqlite3_bind_text(database_.erase, 1, key.data(), static_cast<int>(key.size()),
                          SQLITE_STATIC);
        ok = sqlite3_step(database_.erase) == SQLITE_DONE;
        if (!ok)
            why = sqlite3_errmsg(database_.db);
        sqlite3_reset(database_.erase);
        sqlite3_clear_bindings(database_.erase);
        // The row, the key's element rows and the retirement commit together or not at all.
        ok = ok && database_.elements->removeKey(key, why) &&
             (old.fileName.empty() || retired_.retire(old.fileName, why)) &&
             database_.exec("COMMIT", why);
        if (!ok)
            sqlite3_exec(database_.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (!ok) {
        logError("Could not remove preference \"" + key + "\"", why);
        return;
    }
    // The retired file is removed only after the commit.
    retired_.removeAll();
}

bool PreferencesRowWrites::rename(const std::string& from, const std::string& to) {
    std::lock_guard oneWriter(database_.writeMutex);
    std::lock_guard lock(database_.mutex);
    settle_();
    // A rename onto an existing key, or from a missing one, is refused without a transaction.
    if (!database_.upsert || rows_.row(to).present || !rows_.row(from).present)
        return false;
    std::string why;
    bool ok = database_.exec("BEGIN IMMEDIATE", why);
    if (ok) {
        sqlite3_stmt* statement = nullptr;
        // Only the key changes; the row's value, and so the name of any value file, stays as it
        // is.
        ok = sqlite3_prepare_v2(database_.db, "UPDATE preferences SET key = ?2 WHERE key = ?1", -1,
                                &statement, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_text(statement, 1, from.data(), static_cast<int>(from.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(statement, 2, to.data(), static_cast<int>(to.size()), SQLITE_STATIC);
            ok = sqlite3_step(statement) == SQLITE_DONE;
        }
        if (!ok)
            why = sqlite3_errmsg(database_.db);
        sqlite3_finalize(statement);
        // The element rows move with the key in the same transaction, so a failure leaves both
        // under from.
        ok = ok && database_.elements->renameKey(from, to, why) && database_.exec("COMMIT", why);
        if (!ok)
            sqlite3_exec(database_.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (!ok)
        logError("Could not move preference \"" + from + "\" to \"" + to + "\"", why);
    return ok;
}

}  // namespace foundation
