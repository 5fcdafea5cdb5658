/*
 * Keeps notification requests in one SQLite table and applies every change on the RequestWriter's
 * queue, each inside its own IMMEDIATE transaction under dbMutex. Opening sorts failures into two
 * kinds. A store SQLite calls corrupt or not a database is salvaged, moved aside and rebuilt from
 * what was read. Any other failure leaves the file untouched and opens it read-only where it can,
 * and if no file store can be made an in-memory one is used. A read-only or unopened store is
 * tried again for writing at each transaction, while loadAll reads directly on the caller's
 * thread.
 */
#include "platform/notify/RequestStore.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/StoreFiles.hpp"
#include "platform/notify/RequestRows.hpp"
#include "platform/notify/RequestSalvage.hpp"
#include "platform/notify/RequestWriter.hpp"

namespace notify {

namespace fs = std::filesystem;

namespace {

enum class Opened { Yes, Corrupt, Failed };

}  // namespace

struct RequestStore::Impl {
    // Null when no store could be opened at all; loadAll then returns nothing, and transaction
    // first tries to open the file again.
    sqlite3* db = nullptr;
    // Serialises use of the handle and of the fields below between queued writer work and direct
    // calls such as loadAll and problems.
    std::mutex dbMutex;
    RequestWriter writer;

    // Why the file could not be opened for writing, and what the user is to be told of requests
    // that will not be delivered (under dbMutex once the store is open).
    std::string openProblem;
    // Set only after a non-corruption failure led to a read-only open, and cleared once
    // reopenWritable succeeds.
    bool readOnly = false;
    std::vector<std::string> problems;

    // Each problem is both logged and kept so that problems() can return it; the list only grows
    // and is never deduplicated.
    void reportLost(std::string problem) {
        foundation::logError(problem);
        problems.push_back(std::move(problem));
    }

    // Remembered so that reopenWritable can retry the same path later.
    fs::path storeFile;

    explicit Impl(const fs::path& file) : storeFile(file) {
        std::string why;
        Opened opened = open(file, why);
        // A clean open returns at once; every other path logs the cause first.
        if (opened == Opened::Yes)
            return;
        foundation::logError("Could not open the notification store " + file.string(), why);
        close();
        if (opened == Opened::Failed) {
            // A full disk, an I/O error or no permission says nothing about the requests in the
            // file: it stays as it is, and is read (not written) for this run where it can be.
            openProblem = why;
            // If even a read-only open fails, db is left null: nothing is loaded, and each write
            // retries the full open.
            if (openReadOnly(file))
                reportLost("No new reminder can be stored (" + why +
                           "); those already stored are still delivered, and the store is left "
                           "as it is.");
            else
                reportLost("The pending reminders cannot be read (" + why + "); they stay in " +
                           file.string() + " and are delivered once it can be opened again.");
            return;
        }
        // Salvage runs before the move, so it reads the damaged file at its own path together with
        // its -wal companion.
        SalvagedRequests salvaged = salvageRequests(file);
        fs::path keptAs = moveStoreAside(file);
        reportLost("The store of pending reminders was damaged (" + why + "); " +
                   std::to_string(salvaged.rows.size()) +
                   " reminders could still be read and are kept, and the damaged store is kept "
                   "as " +
                   keptAs.string() + "." + salvaged.lostText());
        // With the damaged files moved away, opening the path again creates a fresh table. The
        // salvaged rows go in inside one transaction, and all_of stops at the first failed insert,
        // so a single failure keeps none of them.
        if (open(file, why) == Opened::Yes) {
            std::string error = transaction([&] {
                return std::all_of(salvaged.rows.begin(), salvaged.rows.end(),
                                   [&](const StoredRequest& row) { return insert(row); });
            });
            if (!error.empty())
                reportLost("The reminders read from the damaged store could not be kept (" + error +
                           ").");
            return;
        }
        foundation::logError(
            "Could not start a fresh notification store; keeping requests in "
            "memory only",
            why);
        close();
        // As a last resort an in-memory database holds requests for this run only.
        if (open(":memory:", why) != Opened::Yes)
            foundation::logError("Could not open an in-memory notification store", why);
    }

    ~Impl() {
        writer.stop();  // the changes still queued are written before the store closes
        close();
    }

    Opened open(const fs::path& file, std::string& why) {
        // The file check is skipped for ":memory:", which names no file.
        if (file != ":memory:") {
            why = foundation::storeFilesProblem(file);
            if (!why.empty())
                return Opened::Failed;
        }
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            // sqlite3_open_v2 leaves db null only when it could not allocate a handle, hence the
            // "out of memory" text.
            why = db ? sqlite3_errmsg(db) : "out of memory";
            return failure();
        }
        // Waits up to 2000 ms for another connection's lock instead of failing at once with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(db, 2000);
        // WAL with synchronous=FULL makes each commit durable once COMMIT returns, and CREATE
        // TABLE IF NOT EXISTS leaves an existing table and its rows alone.
        std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; ") +
                            kRequestsSchema + ";";
        char* message = nullptr;
        if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            why = message ? message : sqlite3_errmsg(db);
            sqlite3_free(message);
            return failure();
        }
        // Even a successful open runs quick_check, so damage is found now rather than part way
        // through loadAll.
        return checked(why);
    }

    // For a store that cannot be written: its requests are still read for this run.
    bool openReadOnly(const fs::path& file) {
        // A file that storeFilesProblem flags is not opened even for reading.
        std::string why = foundation::storeFilesProblem(file);
        if (why.empty() &&
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            checked(why) == Opened::Yes) {
            readOnly = true;
            return true;
        }
        close();
        return false;
    }

    // Only damage SQLite itself reports counts as corruption; anything else leaves the file be.
    Opened failure() const {
        // The mask keeps the primary result code, so extended codes such as SQLITE_CORRUPT_VTAB
        // still count as corruption; with no handle the code is SQLITE_NOMEM, which counts as a
        // plain failure.
        int code = db ? sqlite3_errcode(db) & 0xff : SQLITE_NOMEM;
        return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? Opened::Corrupt : Opened::Failed;
    }

    // The integrity check at open: a damaged page would otherwise hide every request behind it.
    Opened checked(std::string& why) {
        RequestStatement check(db, "PRAGMA quick_check");
        // A check that cannot even step is sorted by SQLite's error code, so an I/O error stays
        // Failed while damage becomes Corrupt.
        if (!check || sqlite3_step(check.get()) != SQLITE_ROW) {
            why = sqlite3_errmsg(db);
            return failure();
        }
        // quick_check returns the single row "ok" when it finds nothing; any other first row
        // describes a problem, and the store then counts as corrupt.
        std::string verdict = columnText(check.get(), 0);
        if (verdict == "ok")
            return Opened::Yes;
        why = "integrity check failed: " + verdict;
        return Opened::Corrupt;
    }

    void close() {
        // Closing a null handle does nothing, so close() may be called repeatedly, as the
        // constructor does.
        sqlite3_close_v2(db);
        db = nullptr;
    }

    // Runs `change` inside one transaction; returns "" or what failed.
    std::string transaction(const std::function<bool()>& change) {
        std::lock_guard lock(dbMutex);
        // Each write first tries to upgrade a read-only or missing store, so writing resumes
        // without a restart once the cause is gone.
        if (readOnly || !db)
            reopenWritable();
        if (!db || readOnly)
            return "the notification store cannot be written (" +
                   (openProblem.empty() ? std::string("it is not open") : openProblem) + ")";
        // IMMEDIATE takes the write lock at the start, so a busy store fails here, after the busy
        // timeout, rather than in the middle of the change.
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return sqlite3_errmsg(db);
        if (!change()) {
            // The message is read before ROLLBACK, which could replace it.
            std::string why = sqlite3_errmsg(db);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return why;
        }
        // A failed COMMIT is rolled back explicitly so that no transaction stays open to block the
        // next BEGIN.
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::string why = sqlite3_errmsg(db);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return why;
        }
        return {};
    }

    // A store opened for reading only, or not at all (the disk was full, say), is written again
    // once it can be.
    // Called with dbMutex held.
    void reopenWritable() {
        // The old handle is taken out first because open() writes into db. If the new open fails,
        // its handle is closed and the old read-only or null one is put back, leaving readOnly and
        // openProblem unchanged.
        sqlite3* readable = std::exchange(db, nullptr);
        std::string why;
        if (open(storeFile, why) == Opened::Yes) {
            sqlite3_close_v2(readable);
            readOnly = false;
            openProblem.clear();
            return;
        }
        close();
        db = readable;
    }

    bool insert(const StoredRequest& row) {
        // INSERT OR REPLACE on the primary key makes put both add a new request and overwrite one
        // with the same identifier.
        return execute(std::string("INSERT OR REPLACE INTO requests (") + kRequestColumns +
                           ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       [&](sqlite3_stmt* s) { bindRequestRow(s, row); });
    }

    bool execute(const std::string& sql, const std::function<void(sqlite3_stmt*)>& bind) {
        RequestStatement statement(db, sql);
        if (!statement)
            return false;
        bind(statement.get());
        // Only SQLITE_DONE counts as success; a DELETE or UPDATE that matches no row still
        // succeeds.
        return sqlite3_step(statement.get()) == SQLITE_DONE;
    }
};

fs::path RequestStore::defaultFile() {
    return foundation::paths::dataDirectory() / "notifications.sqlite3";
}

RequestStore::RequestStore(const fs::path& file) : impl_(std::make_unique<Impl>(file)) {}

RequestStore::~RequestStore() {
    // Runs before impl_ is destroyed, so queued closures that use this store finish while it is
    // whole; Impl's destructor then stops the writer.
    impl_->writer.flush();
}

std::vector<StoredRequest> RequestStore::loadAll() {
    std::vector<StoredRequest> rows;
    std::lock_guard lock(impl_->dbMutex);
    // The lock is held for the whole read, so queued writes wait until loading ends.
    if (!impl_->db)
        return rows;
    RequestStatement statement(impl_->db,
                               std::string("SELECT ") + kRequestColumns + " FROM requests");
    if (!statement) {
        impl_->reportLost("The pending reminders could not be read (" +
                          std::string(sqlite3_errmsg(impl_->db)) + ").");
        return rows;
    }
    auto* s = statement.get();
    int result;
    while ((result = sqlite3_step(s)) == SQLITE_ROW) {
        StoredRequest row = readRequestRow(s);
        std::string why = whyUnusable(row);
        // A row that can never be scheduled is reported and skipped but not deleted, so it stays
        // in the file.
        if (!why.empty()) {
            impl_->reportLost("The reminder \"" + row.request.content.title +
                              "\" can never be delivered (" + why +
                              "); it is kept in the store unused.");
            continue;
        }
        rows.push_back(std::move(row));
    }
    // A step error part way through keeps the rows already read and reports how many there were.
    if (result != SQLITE_DONE)
        impl_->reportLost("Not every pending reminder could be read (" +
                          std::string(sqlite3_errmsg(impl_->db)) + "); " +
                          std::to_string(rows.size()) + " were.");
    return rows;
}

std::vector<std::string> RequestStore::problems() const {
    std::lock_guard lock(impl_->dbMutex);
    return impl_->problems;
}

void RequestStore::put(StoredRequest row, Done done) {
    // Only queues the write. The row is captured by value, and `done` gets "" or the error once
    // the transaction has committed or rolled back.
    impl_->writer.submit([this, row = std::move(row), done = std::move(done)] {
        std::string error = impl_->transaction([&] { return impl_->insert(row); });
        if (!error.empty())
            foundation::logError("Could not store notification request " + row.request.identifier,
                                 error);
        if (done)
            done(error);
    });
}

void RequestStore::remove(std::vector<std::string> identifiers, Done done) {
    impl_->writer.submit([this, identifiers = std::move(identifiers), done = std::move(done)] {
        std::string error = impl_->transaction([&] {
            for (const auto& identifier : identifiers) {
                // All identifiers are deleted in one transaction, so the first failed statement
                // rolls back every deletion; an identifier with no row is not an error.
                bool removed = impl_->execute("DELETE FROM requests WHERE identifier = ?",
                                              [&](sqlite3_stmt* s) { bindText(s, 1, identifier); });
                if (!removed)
                    return false;
            }
            return true;
        });
        if (!error.empty())
            foundation::logError("Could not withdraw pending notifications", error);
        if (done)
            done(error);
    });
}

void RequestStore::removeAll(Done done) {
    impl_->writer.submit([this, done = std::move(done)] {
        // The empty bind leaves the unparameterised DELETE as it is.
        std::string error = impl_->transaction(
            [&] { return impl_->execute("DELETE FROM requests", [](sqlite3_stmt*) {}); });
        if (!error.empty())
            foundation::logError("Could not withdraw pending notifications", error);
        if (done)
            done(error);
    });
}

void RequestStore::setDue(const std::string& identifier, std::int64_t revision, double due) {
    impl_->writer.submit([this, identifier, revision, due] {
        Impl* impl = impl_.get();
        // The queued step hands the transaction to writeDeliveryChange together with a description
        // of the change; the closure holds the raw Impl pointer and copies of the values.
        impl->writer.writeDeliveryChange(
            [impl, identifier, revision, due] {
                return impl->transaction([&] {
                    return impl->execute(
                        "UPDATE requests SET due = ? WHERE identifier = ? AND revision = ?",
                        [&](sqlite3_stmt* s) {
                            sqlite3_bind_double(s, 1, due);
                            bindText(s, 2, identifier);
                            sqlite3_bind_int64(s, 3, revision);
                        });
                });
            },
            "the next delivery of " + identifier);
    });
}

void RequestStore::removeIfRevision(const std::string& identifier, std::int64_t revision) {
    impl_->writer.submit([this, identifier, revision] {
        Impl* impl = impl_.get();
        impl->writer.writeDeliveryChange(
            [impl, identifier, revision] {
                return impl->transaction([&] {
                    return impl->execute(
                        "DELETE FROM requests WHERE identifier = ? AND revision = ?",
                        [&](sqlite3_stmt* s) {
                            bindText(s, 1, identifier);
                            sqlite3_bind_int64(s, 2, revision);
                        });
                });
            },
            "the removal of delivered notification " + identifier);
    });
}

void RequestStore::whenWritten(std::function<void()> then) {
    // `then` is queued behind every change submitted before it, so it runs once those have been
    // handled.
    impl_->writer.submit(std::move(then));
}

void RequestStore::flush() {
    impl_->writer.flush();
}

}  // namespace notify
