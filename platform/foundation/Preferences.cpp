#include "platform/foundation/Preferences.hpp"

#include <sqlite3.h>

#include <charconv>
#include <ctime>
#include <mutex>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Paths.hpp"

namespace foundation {

namespace fs = std::filesystem;

namespace {

// Values keep their kind: data and text as they were set, Booleans and integers as integers.
enum class Kind { Data = 0, Text = 1, Integer = 2 };

struct Value {
    Kind kind;
    std::string bytes;
    std::int64_t number = 0;
};

std::string timeStamp() {
    std::time_t now = static_cast<std::time_t>(Clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// The database and its write-ahead companions go aside together, never deleted.
void moveAside(const fs::path& file) {
    std::string stamp = timeStamp();
    for (const char* suffix : {"", "-wal", "-shm"}) {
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
        }
    }
}

}  // namespace

struct Preferences::Impl {
    mutable std::mutex mutex;
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;

    explicit Impl(const fs::path& file) {
        std::string why;
        if (open(file, why))
            return;
        logError("Could not open the preferences store " + file.string(), why);
        bool inUse =
            db && (sqlite3_errcode(db) == SQLITE_BUSY || sqlite3_errcode(db) == SQLITE_LOCKED);
        close();
        if (inUse) {
            // Another process holds the store: it is readable, so it is left alone.
            logError("The preferences store is in use elsewhere; keeping values in memory only");
            if (!open(":memory:", why))
                logError("Could not open an in-memory preferences store", why);
            return;
        }
        moveAside(file);
        if (open(file, why))
            return;
        logError("Could not start a fresh preferences store; keeping values in memory only", why);
        close();
        if (!open(":memory:", why))
            logError("Could not open an in-memory preferences store", why);
    }

    ~Impl() { close(); }

    bool open(const fs::path& file, std::string& why) {
        if (file != ":memory:") {
            std::error_code error;
            fs::create_directories(file.parent_path(), error);
        }
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            why = db ? sqlite3_errmsg(db) : "out of memory";
            return false;
        }
        sqlite3_busy_timeout(db, 2000);
        // Large pages: the memo collection is one value of megabytes, and its chain of overflow
        // pages is what each store writes, checksums and later frees.
        const char* setup =
            "PRAGMA page_size=65536;"
            "PRAGMA journal_mode=WAL;"
            "PRAGMA synchronous=FULL;"
            "CREATE TABLE IF NOT EXISTS preferences("
            "  key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
            "SELECT count(*) FROM preferences;";
        char* message = nullptr;
        if (sqlite3_exec(db, setup, nullptr, nullptr, &message) != SQLITE_OK ||
            !prepare("SELECT kind, rowid, length(value), CASE WHEN length(value) > 65536 THEN NULL "
                     "ELSE value END FROM preferences WHERE key = ?1",
                     &select, why) ||
            !prepare("INSERT OR REPLACE INTO preferences(key, kind, value) VALUES (?1, ?2, ?3)",
                     &upsert, why) ||
            !prepare("DELETE FROM preferences WHERE key = ?1", &erase, why)) {
            if (message) {
                why = message;
                sqlite3_free(message);
            }
            return false;
        }
        std::string check;
        if (!integrityOk(check)) {
            why = "integrity check failed: " + check;
            return false;
        }
        return true;
    }

    bool integrityOk(std::string& result) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr) != SQLITE_OK) {
            result = sqlite3_errmsg(db);
            return false;
        }
        bool ok = sqlite3_step(statement) == SQLITE_ROW;
        if (ok) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            result = text ? text : "";
            ok = result == "ok";
        } else {
            result = sqlite3_errmsg(db);
        }
        sqlite3_finalize(statement);
        return ok;
    }

    bool prepare(const char* sql, sqlite3_stmt** statement, std::string& why) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) ==
            SQLITE_OK) {
            return true;
        }
        why = sqlite3_errmsg(db);
        return false;
    }

    void close() {
        for (auto** statement : {&select, &upsert, &erase}) {
            sqlite3_finalize(*statement);
            *statement = nullptr;
        }
        sqlite3_close_v2(db);
        db = nullptr;
    }

    std::optional<Value> get(const std::string& key) const {
        std::lock_guard lock(mutex);
        if (!select)
            return std::nullopt;
        sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        std::optional<Value> value;
        int rc = sqlite3_step(select);
        if (rc == SQLITE_ROW) {
            Value v{static_cast<Kind>(sqlite3_column_int(select, 0)), {}, 0};
            if (v.kind == Kind::Integer) {
                v.number = sqlite3_column_int64(select, 3);
                value = std::move(v);
            } else if (sqlite3_column_type(select, 3) != SQLITE_NULL) {
                auto* bytes = static_cast<const char*>(sqlite3_column_blob(select, 3));
                v.bytes.assign(bytes ? bytes : "", sqlite3_column_bytes(select, 3));
                value = std::move(v);
            } else if (readLarge(sqlite3_column_int64(select, 1), sqlite3_column_int64(select, 2),
                                 v.bytes, key)) {
                value = std::move(v);
            }
        } else if (rc != SQLITE_DONE) {
            logError("Could not read preference \"" + key + "\"", sqlite3_errmsg(db));
        }
        sqlite3_reset(select);
        sqlite3_clear_bindings(select);
        return value;
    }

    // Large values are read straight from the database pages into the result, without the copy
    // that a column value would first make.
    bool readLarge(sqlite3_int64 rowid, sqlite3_int64 length, std::string& out,
                   const std::string& key) const {
        sqlite3_blob* blob = nullptr;
        int rc = sqlite3_blob_open(db, "main", "preferences", "value", rowid, 0, &blob);
        if (rc == SQLITE_OK) {
            out.resize(static_cast<std::size_t>(length));
            rc = sqlite3_blob_read(blob, out.data(), static_cast<int>(length), 0);
        }
        sqlite3_blob_close(blob);
        if (rc == SQLITE_OK)
            return true;
        logError("Could not read preference \"" + key + "\"", sqlite3_errmsg(db));
        return false;
    }

    void set(const std::string& key, const Value& value) {
        std::lock_guard lock(mutex);
        if (!upsert)
            return;
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, static_cast<int>(value.kind));
        if (value.kind == Kind::Integer) {
            sqlite3_bind_int64(upsert, 3, value.number);
        } else {
            sqlite3_bind_blob64(upsert, 3, value.bytes.data(), value.bytes.size(), SQLITE_STATIC);
        }
        if (sqlite3_step(upsert) != SQLITE_DONE) {
            logError("Could not store preference \"" + key + "\"", sqlite3_errmsg(db));
        }
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
    }

    void removeKey(const std::string& key) {
        std::lock_guard lock(mutex);
        if (!erase)
            return;
        sqlite3_bind_text(erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (sqlite3_step(erase) != SQLITE_DONE) {
            logError("Could not remove preference \"" + key + "\"", sqlite3_errmsg(db));
        }
        sqlite3_reset(erase);
        sqlite3_clear_bindings(erase);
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

void Preferences::resetStandardForTests() {
    std::lock_guard lock(standardMutex());
    standardInstance() = std::make_unique<Preferences>(standardFile());
}

Preferences::Preferences(const fs::path& file) : impl_(std::make_unique<Impl>(file)) {}

Preferences::~Preferences() = default;

std::optional<std::string> Preferences::data(const std::string& key) const {
    auto value = impl_->get(key);
    if (!value || value->kind == Kind::Integer)
        return std::nullopt;
    return std::move(value->bytes);
}

void Preferences::setData(const std::string& key, const std::string& bytes) {
    impl_->set(key, {Kind::Data, bytes});
}

std::optional<std::string> Preferences::string(const std::string& key) const {
    auto value = impl_->get(key);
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
    auto value = impl_->get(key);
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
}

}  // namespace foundation
