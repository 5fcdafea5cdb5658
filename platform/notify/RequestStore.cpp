#include "platform/notify/RequestStore.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/PageSalvage.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/StoreFiles.hpp"
#include "platform/foundation/TimeStamp.hpp"

namespace notify {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS requests ("
    " identifier TEXT PRIMARY KEY NOT NULL, revision INTEGER NOT NULL,"
    " title TEXT NOT NULL, subtitle TEXT NOT NULL, sound TEXT NOT NULL,"
    " year INTEGER, month INTEGER, day INTEGER, hour INTEGER, minute INTEGER, second INTEGER,"
    " weekday INTEGER, repeats INTEGER NOT NULL, due REAL NOT NULL, zone TEXT NOT NULL)";

constexpr const char* kColumns =
    "identifier, revision, title, subtitle, sound, year, month, day, hour, minute, second, "
    "weekday, repeats, due, zone";

enum class Opened { Yes, Corrupt, Failed };

// A delivery change that could not be written (a full disk) is tried again this often, before
// every later change, and once more as the store closes.
constexpr auto kRetryInterval = std::chrono::seconds(5);

// A damaged file is set aside with its write-ahead companions, never deleted. Returns where the
// file itself went.
fs::path moveAside(const fs::path& file) {
    std::string stamp = foundation::utcTimeStamp();
    fs::path kept = file.string() + ".unreadable-" + stamp;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path from = file.string() + suffix;
        std::error_code error;
        if (!fs::exists(from, error))
            continue;
        fs::path to = file.string() + ".unreadable-" + stamp + suffix;
        fs::rename(from, to, error);
        if (error)
            foundation::logError("Could not move aside " + from.string(), error.message());
        else
            foundation::logError("Unreadable notification store kept as " + to.string());
    }
    return kept;
}

void bindOptional(sqlite3_stmt* statement, int index, const std::optional<int>& value) {
    if (value)
        sqlite3_bind_int(statement, index, *value);
    else
        sqlite3_bind_null(statement, index);
}

std::optional<int> columnOptional(sqlite3_stmt* statement, int index) {
    if (sqlite3_column_type(statement, index) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int(statement, index);
}

std::string columnText(sqlite3_stmt* statement, int index) {
    const auto* text = sqlite3_column_text(statement, index);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))
                : std::string();
}

StoredRequest readRow(sqlite3_stmt* s) {
    StoredRequest row;
    auto& r = row.request;
    auto& c = r.trigger.components;
    r.identifier = columnText(s, 0);
    row.revision = sqlite3_column_int64(s, 1);
    r.content = {columnText(s, 2), columnText(s, 3), columnText(s, 4)};
    int index = 5;
    for (auto* field : {&c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second, &c.weekday})
        *field = columnOptional(s, index++);
    r.trigger.repeats = sqlite3_column_int(s, 12) != 0;
    row.due = sqlite3_column_double(s, 13);
    row.zone = columnText(s, 14);
    return row;
}

// Whether a row read page by page has the shape of a stored request.
bool isRequestRow(sqlite3_stmt* s) {
    auto is = [s](int column, int type) { return sqlite3_column_type(s, column) == type; };
    for (int column : {0, 2, 3, 4, 14}) {
        if (!is(column, SQLITE_TEXT))
            return false;
    }
    for (int column = 15; column < foundation::PageSalvage::kColumns; ++column) {
        if (!is(column, SQLITE_NULL))
            return false;
    }
    return is(1, SQLITE_INTEGER) && is(12, SQLITE_INTEGER) &&
           (is(13, SQLITE_FLOAT) || is(13, SQLITE_INTEGER));
}

// Why a stored request can never be scheduled, or "".
std::string usable(const StoredRequest& row) {
    if (row.request.identifier.empty())
        return "it has no identifier";
    return row.request.trigger.invalidReason();
}

class Statement {
  public:
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK)
            statement_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return statement_; }
    explicit operator bool() const { return statement_ != nullptr; }

  private:
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

struct RequestStore::Impl {
    using Job = std::function<void()>;
    using Change = std::function<std::string()>;  // "" when written

    sqlite3* db = nullptr;
    std::mutex dbMutex;

    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<Job> jobs;
    // Delivery changes not written yet: a delivered reminder must not come again at the next
    // start because the disk was full when it was delivered.
    std::vector<Change> unsaved;
    bool busy = false;
    bool stopping = false;
    std::thread writer;

    // Why the file could not be opened for writing, and what the user is to be told of requests
    // that will not be delivered (under dbMutex once the store is open).
    std::string openProblem;
    bool readOnly = false;
    std::vector<std::string> problems;

    // The reminders whose rows could not be read, by the identifiers the store's index kept.
    static std::string lostText(const std::set<std::string>& lost) {
        if (lost.empty())
            return {};
        std::string text = " " + std::to_string(lost.size()) +
                           (lost.size() == 1 ? " reminder" : " reminders") +
                           " could not be recovered:";
        for (const std::string& identifier : lost)
            text += "\n" + identifier;
        return text;
    }

    void reportLost(std::string problem) {
        foundation::logError(problem);
        problems.push_back(std::move(problem));
    }

    fs::path storeFile;

    explicit Impl(const fs::path& file) : storeFile(file) {
        std::string why;
        Opened opened = open(file, why);
        if (opened == Opened::Yes)
            return;
        foundation::logError("Could not open the notification store " + file.string(), why);
        close();
        if (opened == Opened::Failed) {
            // A full disk, an I/O error or no permission says nothing about the requests in the
            // file: it stays as it is, and is read (not written) for this run where it can be.
            openProblem = why;
            if (openReadOnly(file))
                reportLost("No new reminder can be stored (" + why +
                           "); those already stored are still delivered, and the store is left "
                           "as it is.");
            else
                reportLost("The pending reminders cannot be read (" + why + "); they stay in " +
                           file.string() + " and are delivered once it can be opened again.");
            return;
        }
        Salvaged salvaged = salvage(file);
        fs::path keptAs = moveAside(file);
        reportLost("The store of pending reminders was damaged (" + why + "); " +
                   std::to_string(salvaged.rows.size()) +
                   " reminders could still be read and are kept, and the damaged store is kept "
                   "as " +
                   keptAs.string() + "." + lostText(salvaged.lost));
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
        if (open(":memory:", why) != Opened::Yes)
            foundation::logError("Could not open an in-memory notification store", why);
    }

    ~Impl() {
        {
            std::lock_guard lock(queueMutex);
            stopping = true;
        }
        queueChanged.notify_all();
        if (writer.joinable())
            writer.join();
        close();
    }

    Opened open(const fs::path& file, std::string& why) {
        if (file != ":memory:") {
            why = foundation::storeFilesProblem(file);
            if (!why.empty())
                return Opened::Failed;
        }
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            why = db ? sqlite3_errmsg(db) : "out of memory";
            return failure();
        }
        sqlite3_busy_timeout(db, 2000);
        std::string setup =
            std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; ") + kSchema + ";";
        char* message = nullptr;
        if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            why = message ? message : sqlite3_errmsg(db);
            sqlite3_free(message);
            return failure();
        }
        return checked(why);
    }

    // For a store that cannot be written: its requests are still read for this run.
    bool openReadOnly(const fs::path& file) {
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
        int code = db ? sqlite3_errcode(db) & 0xff : SQLITE_NOMEM;
        return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? Opened::Corrupt : Opened::Failed;
    }

    // The integrity check at open: a damaged page would otherwise hide every request behind it.
    Opened checked(std::string& why) {
        Statement check(db, "PRAGMA quick_check");
        if (!check || sqlite3_step(check.get()) != SQLITE_ROW) {
            why = sqlite3_errmsg(db);
            return failure();
        }
        std::string verdict = columnText(check.get(), 0);
        if (verdict == "ok")
            return Opened::Yes;
        why = "integrity check failed: " + verdict;
        return Opened::Corrupt;
    }

    // What a damaged store still gives before it goes aside: its rows as SQLite reads the table,
    // and, when that stops at damage, those SQLite can still decode page by page past it. The
    // identifiers its index still holds name the requests that could not be read.
    struct Salvaged {
        std::vector<StoredRequest> rows;
        std::set<std::string> lost;
    };

    Salvaged salvage(const fs::path& file) {
        std::map<std::string, StoredRequest> found;
        auto keep = [&](sqlite3_stmt* statement) {
            StoredRequest row = readRow(statement);
            auto [at, added] = found.try_emplace(row.request.identifier, row);
            if (!added && at->second.revision < row.revision)
                at->second = std::move(row);
        };
        bool whole = false;
        if (foundation::storeFilesProblem(file).empty() &&
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            Statement statement(db, std::string("SELECT ") + kColumns + " FROM requests");
            int result = SQLITE_ERROR;
            while (statement && (result = sqlite3_step(statement.get())) == SQLITE_ROW)
                keep(statement.get());
            whole = result == SQLITE_DONE;
        }
        close();
        std::set<std::string> indexed;
        if (!whole) {
            auto outcome = foundation::PageSalvage::read(
                file,
                [&](sqlite3_stmt* statement) {
                    if (isRequestRow(statement))
                        keep(statement);
                },
                [&](const std::string& identifier) { indexed.insert(identifier); });
            if (!outcome.problem.empty())
                foundation::logError("Could not read the damaged notification store page by page",
                                     outcome.problem);
        }
        Salvaged salvaged;
        for (auto& [identifier, row] : found) {
            indexed.erase(identifier);
            if (usable(row).empty())
                salvaged.rows.push_back(std::move(row));
        }
        salvaged.lost = std::move(indexed);
        return salvaged;
    }

    void close() {
        sqlite3_close_v2(db);
        db = nullptr;
    }

    void submit(Job job) {
        std::lock_guard lock(queueMutex);
        if (!writer.joinable())
            writer = std::thread([this] { run(); });
        jobs.push_back(std::move(job));
        queueChanged.notify_all();
    }

    void run() {
        std::unique_lock lock(queueMutex);
        for (;;) {
            auto ready = [&] { return stopping || !jobs.empty(); };
            if (unsaved.empty())
                queueChanged.wait(lock, ready);
            else
                queueChanged.wait_for(lock, kRetryInterval, ready);
            busy = true;
            retryUnsaved(lock);
            if (jobs.empty()) {
                busy = false;
                queueChanged.notify_all();
                if (stopping)
                    return;
                continue;
            }
            Job job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
            busy = false;
            queueChanged.notify_all();
        }
    }

    // Called on the store's thread with queueMutex held; those that fail again stay, in order.
    void retryUnsaved(std::unique_lock<std::mutex>& lock) {
        if (unsaved.empty())
            return;
        std::vector<Change> retrying = std::exchange(unsaved, {});
        lock.unlock();
        std::vector<Change> failing;
        for (Change& change : retrying) {
            if (!change().empty())
                failing.push_back(std::move(change));
        }
        lock.lock();
        if (!failing.empty())
            failing.insert(failing.end(), std::make_move_iterator(unsaved.begin()),
                           std::make_move_iterator(unsaved.end()));
        if (!failing.empty())
            unsaved = std::move(failing);
        if (!retrying.empty() && unsaved.empty())
            foundation::logError("The delivery changes of the notification store are written now");
    }

    // On the store's thread: a delivery change is written now or kept to be tried again.
    void writeDeliveryChange(Change change, const std::string& what) {
        std::string error = change();
        if (error.empty())
            return;
        foundation::logError("Could not store " + what + "; trying again", error);
        std::lock_guard lock(queueMutex);
        unsaved.push_back(std::move(change));
    }

    void flush() {
        std::unique_lock lock(queueMutex);
        queueChanged.wait(lock, [&] { return jobs.empty() && !busy; });
    }

    // Runs `change` inside one transaction; returns "" or what failed.
    std::string transaction(const std::function<bool()>& change) {
        std::lock_guard lock(dbMutex);
        if (readOnly || !db)
            reopenWritable();
        if (!db || readOnly)
            return "the notification store cannot be written (" +
                   (openProblem.empty() ? std::string("it is not open") : openProblem) + ")";
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return sqlite3_errmsg(db);
        if (!change()) {
            std::string why = sqlite3_errmsg(db);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return why;
        }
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

    bool step(sqlite3_stmt* statement) { return sqlite3_step(statement) == SQLITE_DONE; }

    bool insert(const StoredRequest& row) {
        Statement statement(db, std::string("INSERT OR REPLACE INTO requests (") + kColumns +
                                    ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        if (!statement)
            return false;
        auto* s = statement.get();
        const auto& r = row.request;
        const auto& c = r.trigger.components;
        sqlite3_bind_text(s, 1, r.identifier.data(), int(r.identifier.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 2, row.revision);
        sqlite3_bind_text(s, 3, r.content.title.data(), int(r.content.title.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 4, r.content.subtitle.data(), int(r.content.subtitle.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 5, r.content.soundName.data(), int(r.content.soundName.size()),
                          SQLITE_TRANSIENT);
        int index = 6;
        for (const auto* field :
             {&c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second, &c.weekday})
            bindOptional(s, index++, *field);
        sqlite3_bind_int(s, 13, r.trigger.repeats ? 1 : 0);
        sqlite3_bind_double(s, 14, row.due);
        sqlite3_bind_text(s, 15, row.zone.data(), int(row.zone.size()), SQLITE_TRANSIENT);
        return step(s);
    }

    bool execute(const std::string& sql, const std::function<void(sqlite3_stmt*)>& bind) {
        Statement statement(db, sql);
        if (!statement)
            return false;
        bind(statement.get());
        return step(statement.get());
    }
};

fs::path RequestStore::defaultFile() {
    return foundation::paths::dataDirectory() / "notifications.sqlite3";
}

RequestStore::RequestStore(const fs::path& file) : impl_(std::make_unique<Impl>(file)) {}

RequestStore::~RequestStore() {
    impl_->flush();
}

std::vector<StoredRequest> RequestStore::loadAll() {
    std::vector<StoredRequest> rows;
    std::lock_guard lock(impl_->dbMutex);
    if (!impl_->db)
        return rows;
    Statement statement(impl_->db, std::string("SELECT ") + kColumns + " FROM requests");
    if (!statement) {
        impl_->reportLost("The pending reminders could not be read (" +
                          std::string(sqlite3_errmsg(impl_->db)) + ").");
        return rows;
    }
    auto* s = statement.get();
    int result;
    while ((result = sqlite3_step(s)) == SQLITE_ROW) {
        StoredRequest row = readRow(s);
        std::string why = usable(row);
        if (!why.empty()) {
            impl_->reportLost("The reminder \"" + row.request.content.title +
                              "\" can never be delivered (" + why +
                              "); it is kept in the store unused.");
            continue;
        }
        rows.push_back(std::move(row));
    }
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
    impl_->submit([this, row = std::move(row), done = std::move(done)] {
        std::string error = impl_->transaction([&] { return impl_->insert(row); });
        if (!error.empty())
            foundation::logError("Could not store notification request " + row.request.identifier,
                                 error);
        if (done)
            done(error);
    });
}

void RequestStore::remove(std::vector<std::string> identifiers, Done done) {
    impl_->submit([this, identifiers = std::move(identifiers), done = std::move(done)] {
        std::string error = impl_->transaction([&] {
            for (const auto& identifier : identifiers) {
                bool removed = impl_->execute(
                    "DELETE FROM requests WHERE identifier = ?", [&](sqlite3_stmt* s) {
                        sqlite3_bind_text(s, 1, identifier.data(), int(identifier.size()),
                                          SQLITE_TRANSIENT);
                    });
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
    impl_->submit([this, done = std::move(done)] {
        std::string error = impl_->transaction(
            [&] { return impl_->execute("DELETE FROM requests", [](sqlite3_stmt*) {}); });
        if (!error.empty())
            foundation::logError("Could not withdraw pending notifications", error);
        if (done)
            done(error);
    });
}

void RequestStore::setDue(const std::string& identifier, std::int64_t revision, double due) {
    impl_->submit([this, identifier, revision, due] {
        Impl* impl = impl_.get();
        impl->writeDeliveryChange(
            [impl, identifier, revision, due] {
                return impl->transaction([&] {
                    return impl->execute(
                        "UPDATE requests SET due = ? WHERE identifier = ? AND revision = ?",
                        [&](sqlite3_stmt* s) {
                            sqlite3_bind_double(s, 1, due);
                            sqlite3_bind_text(s, 2, identifier.data(), int(identifier.size()),
                                              SQLITE_TRANSIENT);
                            sqlite3_bind_int64(s, 3, revision);
                        });
                });
            },
            "the next delivery of " + identifier);
    });
}

void RequestStore::removeIfRevision(const std::string& identifier, std::int64_t revision) {
    impl_->submit([this, identifier, revision] {
        Impl* impl = impl_.get();
        impl->writeDeliveryChange(
            [impl, identifier, revision] {
                return impl->transaction([&] {
                    return impl->execute(
                        "DELETE FROM requests WHERE identifier = ? AND revision = ?",
                        [&](sqlite3_stmt* s) {
                            sqlite3_bind_text(s, 1, identifier.data(), int(identifier.size()),
                                              SQLITE_TRANSIENT);
                            sqlite3_bind_int64(s, 2, revision);
                        });
                });
            },
            "the removal of delivered notification " + identifier);
    });
}

void RequestStore::whenWritten(std::function<void()> then) {
    impl_->submit(std::move(then));
}

void RequestStore::flush() {
    impl_->flush();
}

}  // namespace notify
