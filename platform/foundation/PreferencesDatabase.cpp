/*
 * Holds the SQLite connection of the preferences store and its prepared statements. open() checks
 * the file, creates the values folder and the tables, and prepares the per-key lookup, upsert and
 * delete. Any failure is classed as Corrupt or Failed by SQLite's primary error code. The
 * connection runs in WAL mode with full syncs. reclaimFreePages vacuums when the page size differs
 * or too much space lies free. startLog commits a write transaction that sets user_version to the
 * value it already has. close() finalizes every statement, then closes the connection.
 */
#include "platform/foundation/PreferencesDatabase.hpp"

#include "platform/foundation/Log.hpp"
#include "platform/foundation/StoreFiles.hpp"

namespace foundation {

namespace fs = std::filesystem;

namespace {
// Small pages: a change of one memo commits the page or two that hold its row.
constexpr int kPageSize = 4096;
// Free pages beyond this are given back to the file system when the store opens.
constexpr std::int64_t kMostFreeBytes = 1 << 20;
}  // namespace

// For example, /data/preferences.sqlite3 gives /data/preferences.values.
fs::path PreferencesDatabase::valuesFolder(const fs::path& file) {
    return file.parent_path() / (file.stem().string() + ".values");
}

PreferencesDatabase::~PreferencesDatabase() {
    close();
}

Opened PreferencesDatabase::open(const fs::path& file, std::string& why) {
    files.reset();
    // ":memory:" is SQLite's in-memory database, so the file checks and the values folder are
    // skipped.
    bool inMemory = file == ":memory:";
    if (!inMemory) {
        if (std::string problem = storeFilesProblem(file); !problem.empty()) {
            why = problem;
            return Opened::Failed;
        }
        std::error_code error;
        fs::create_directories(file.parent_path(), error);
        files.emplace(valuesFolder(file));
    }
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 leaves db null only when it could not allocate the handle.
        why = db ? sqlite3_errmsg(db) : "out of memory";
        return failure();
    }
    // A lock held by another connection is waited on for up to two seconds before the call fails
    // as busy.
    sqlite3_busy_timeout(db, 2000);
    // page_size takes effect only on a database with no pages yet; reclaimFreePages corrects it on
    // an older store. The closing count(*) reads the table, so a damaged file or one that is not a
    // database fails here rather than at first use.
    std::string setup = std::string("PRAGMA page_size=") + std::to_string(kPageSize) +
                        ";"
                        "PRAGMA journal_mode=WAL;"
                        "PRAGMA synchronous=FULL;"
                        "PRAGMA mmap_size=1073741824;"
                        "CREATE TABLE IF NOT EXISTS preferences("
                        "  key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                        "CREATE TABLE IF NOT EXISTS retired_files(name TEXT PRIMARY KEY);"
                        "SELECT count(*) FROM preferences;";
    char* message = nullptr;
    if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        why = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return failure();
    }
    if (!ElementRows::create(db, why))
        return failure();
    elements = std::make_unique<ElementRows>(db);
    if (!prepare("SELECT kind, rowid, length(value), CASE WHEN length(value) > 65536 THEN NULL "
                 "ELSE value END FROM preferences WHERE key = ?1",
                 &select, why) ||
        !prepare("INSERT OR REPLACE INTO preferences(key, kind, value) VALUES (?1, ?2, ?3)",
                 &upsert, why) ||
        !prepare("DELETE FROM preferences WHERE key = ?1", &erase, why) ||
        !elements->prepared(why)) {
        return failure();
    }
    return Opened::Yes;
}

Opened PreferencesDatabase::failure() const {
    // The mask keeps the primary code of an extended one. For example, SQLITE_CORRUPT_INDEX (779)
    // becomes SQLITE_CORRUPT (11).
    int code = db ? sqlite3_errcode(db) & 0xff : SQLITE_NOMEM;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? Opened::Corrupt : Opened::Failed;
}

std::int64_t PreferencesDatabase::pragma(const char* name) {
    sqlite3_stmt* statement = nullptr;
    std::int64_t value = 0;
    std::string sql = std::string("PRAGMA ") + name;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        value = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return value;
}

void PreferencesDatabase::reclaimFreePages() {
    std::int64_t pageSize = pragma("page_size");
    // With 4096-byte pages, 200 free pages (819200 bytes) cause nothing. 300 free pages (1228800
    // bytes), or any other page size, trigger a VACUUM.
    if (pageSize == kPageSize && pragma("freelist_count") * pageSize < kMostFreeBytes)
        return;
    // The page size cannot change in WAL mode. The journal therefore goes to DELETE for the VACUUM
    // and back to WAL afterwards, whether or not the VACUUM succeeded.
    std::string vacuum =
        "PRAGMA journal_mode=DELETE; PRAGMA page_size=" + std::to_string(kPageSize) + "; VACUUM;";
    char* message = nullptr;
    if (sqlite3_exec(db, vacuum.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        logError("Could not give the free space of the preferences store back",
                 message ? message : sqlite3_errmsg(db));
    }
    sqlite3_free(message);
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr) != SQLITE_OK)
        logError("Could not return the preferences store to its journal", sqlite3_errmsg(db));
}

bool PreferencesDatabase::prepare(const char* sql, sqlite3_stmt** statement, std::string& why) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) ==
        SQLITE_OK) {
        return true;
    }
    why = sqlite3_errmsg(db);
    return false;
}

void PreferencesDatabase::close() {
    // The element rows are dropped before the connection they were built on closes.
    elements.reset();
    // sqlite3_finalize and sqlite3_close_v2 accept null, so close() may run again, as the
    // destructor does after an explicit close.
    for (auto** statement : {&select, &upsert, &erase}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    sqlite3_close_v2(db);
    db = nullptr;
}

bool PreferencesDatabase::startLog(std::string& why) {
    // BEGIN IMMEDIATE takes the write lock at once. Rewriting user_version with its own value
    // commits a write that changes nothing.
    std::string touch =
        "BEGIN IMMEDIATE; PRAGMA user_version=" + std::to_string(pragma("user_version")) +
        "; COMMIT;";
    if (exec(touch.c_str(), why))
        return true;
    // On failure the open transaction is rolled back, so the connection is not left inside it.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

int PreferencesDatabase::errorCode() const {
    return db ? sqlite3_errcode(db) & 0xff : SQLITE_NOMEM;
}

bool PreferencesDatabase::exec(const char* sql, std::string& why) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    why = sqlite3_errmsg(db);
    return false;
}

void PreferencesDatabase::releaseMapping() {
    if (!mapped_)
        return;
    mapped_ = false;
    if (sqlite3_exec(db, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr) != SQLITE_OK)
        logError("Could not stop mapping the preferences store", sqlite3_errmsg(db));
}

}  // namespace foundation
