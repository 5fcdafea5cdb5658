#include "platform/foundation/Preferences.hpp"

#include <sqlite3.h>

#include <charconv>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/ValueFiles.hpp"

namespace foundation {

namespace fs = std::filesystem;

namespace {

// Values keep their kind: data and text as they were set, Booleans and integers as integers.
enum class Kind { Data = 0, Text = 1, Integer = 2 };
// Added to the stored kind when the row holds the name of the value's file instead of the value.
constexpr int kInFile = 8;
constexpr std::size_t kFileThreshold = 256 * 1024;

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

fs::path valuesFolder(const fs::path& file) {
    return file.parent_path() / (file.stem().string() + ".values");
}

// The database, its write-ahead companions and its value files go aside together, never deleted.
void moveAside(const fs::path& file) {
    std::string stamp = timeStamp();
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
        }
    }
    std::error_code error;
    fs::path folder = valuesFolder(file);
    if (!fs::exists(folder, error))
        return;
    fs::path to = folder.string() + ".unreadable-" + stamp;
    for (int n = 2; fs::exists(to, error); ++n)
        to = folder.string() + ".unreadable-" + stamp + "-" + std::to_string(n);
    fs::rename(folder, to, error);
    if (error)
        logError("Could not move the unreadable preference files aside", error.message());
}

// One deferred value. Whoever needs the bytes first (writer or reader) runs the producer.
class Pending {
  public:
    explicit Pending(std::string bytes) : bytes_(std::move(bytes)) {}
    explicit Pending(std::function<std::string()> produce) : produce_(std::move(produce)) {}

    const std::string& bytes() {
        std::call_once(once_, [this] {
            if (produce_) {
                bytes_ = produce_();
                produce_ = nullptr;  // what it held is no longer needed
            }
        });
        return bytes_;
    }

  private:
    std::once_flag once_;
    std::function<std::string()> produce_;
    std::string bytes_;
};

}  // namespace

struct Preferences::Impl {
    mutable std::mutex mutex;  // the database and the value files named by its rows
    std::mutex writeMutex;     // one write at a time, from its file through to its row
    std::optional<ValueFiles> files;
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

    ~Impl() {
        stopWriter();
        close();
    }

    // Deferred writes: queued values by key (the newest per key), the order keys were queued,
    // and the one the writer is storing now. All under pendingMutex.
    mutable std::mutex pendingMutex;
    std::condition_variable pendingChanged;
    std::map<std::string, std::shared_ptr<Pending>> queued;
    std::deque<std::string> queueOrder;
    std::string writingKey;
    std::shared_ptr<Pending> writing;
    bool stopping = false;
    std::thread writer;

    void setLater(const std::string& key, std::shared_ptr<Pending> value) {
        std::lock_guard lock(pendingMutex);
        if (!writer.joinable())
            writer = std::thread([this] { writeQueued(); });
        auto [slot, added] = queued.insert_or_assign(key, std::move(value));
        if (added)
            queueOrder.push_back(key);
        pendingChanged.notify_all();
    }

    std::shared_ptr<Pending> pending(const std::string& key) const {
        std::lock_guard lock(pendingMutex);
        auto found = queued.find(key);
        if (found != queued.end())
            return found->second;
        if (writing && writingKey == key)
            return writing;
        return nullptr;
    }

    // A direct set or removal replaces a value still waiting, and lands after one being written.
    void supersedePending(const std::string& key) {
        std::unique_lock lock(pendingMutex);
        if (queued.erase(key))
            std::erase(queueOrder, key);
        pendingChanged.wait(lock, [&] { return !writing || writingKey != key; });
    }

    void flush() {
        std::unique_lock lock(pendingMutex);
        pendingChanged.wait(lock, [&] { return queueOrder.empty() && !writing; });
    }

    void writeQueued() {
        std::unique_lock lock(pendingMutex);
        for (;;) {
            pendingChanged.wait(lock, [&] { return stopping || !queueOrder.empty(); });
            if (queueOrder.empty())
                return;
            writingKey = std::move(queueOrder.front());
            queueOrder.pop_front();
            auto found = queued.find(writingKey);
            writing = std::move(found->second);
            queued.erase(found);
            lock.unlock();
            try {
                write(writingKey, Kind::Data, writing->bytes());
            } catch (const std::exception& error) {
                logError("Could not store preference \"" + writingKey + "\"", error.what());
            }
            lock.lock();
            writing.reset();
            writingKey.clear();
            pendingChanged.notify_all();
        }
    }

    void stopWriter() {
        {
            std::lock_guard lock(pendingMutex);
            stopping = true;
            pendingChanged.notify_all();
        }
        if (writer.joinable())
            writer.join();
    }

    bool open(const fs::path& file, std::string& why) {
        files.reset();
        if (file != ":memory:") {
            std::error_code error;
            fs::create_directories(file.parent_path(), error);
            files.emplace(valuesFolder(file));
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
        if (auto value = pending(key))
            return Value{Kind::Data, value->bytes()};
        std::lock_guard lock(mutex);
        if (!select)
            return std::nullopt;
        sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        std::optional<Value> value;
        int rc = sqlite3_step(select);
        if (rc == SQLITE_ROW) {
            int stored = sqlite3_column_int(select, 0);
            Value v{static_cast<Kind>(stored & ~kInFile), {}, 0};
            if (stored & kInFile) {
                value = readFile(key, select);
            } else if (v.kind == Kind::Integer) {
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

    std::optional<Value> readFile(const std::string& key, sqlite3_stmt* row) const {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 3));
        std::string name = text ? text : "";
        std::optional<std::string> bytes;
        if (files)
            bytes = files->read(name);
        if (!bytes) {
            logError("Could not read preference \"" + key + "\"",
                     "its file " + name + " is missing or unreadable");
            return std::nullopt;
        }
        return Value{static_cast<Kind>(sqlite3_column_int(row, 0) & ~kInFile), std::move(*bytes)};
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
        supersedePending(key);
        write(key, value.kind, value.bytes, value.number);
    }

    bool belongsInFile(const std::string& key, Kind kind, const std::string& bytes) const {
        return files && kind != Kind::Integer && bytes.size() >= kFileThreshold &&
               ValueFiles::canHold(key);
    }

    // The file is complete and durable before the row names it; until then the row still names
    // the previous file, which goes only after the new row is committed.
    void write(const std::string& key, Kind kind, const std::string& bytes,
               std::int64_t number = 0) {
        std::lock_guard oneWriter(writeMutex);
        if (!belongsInFile(key, kind, bytes)) {
            std::lock_guard lock(mutex);
            if (upsertRow(key, static_cast<int>(kind), bytes, number) && files)
                files->removeAllBut(key);
            return;
        }
        std::string why;
        auto name = files->write(key, bytes, why);
        if (!name) {
            logError("Could not store preference \"" + key + "\"", why);
            return;
        }
        std::lock_guard lock(mutex);
        if (upsertRow(key, static_cast<int>(kind) | kInFile, *name)) {
            files->removeAllBut(key, *name);
        } else {
            files->remove(*name);
        }
    }

    bool upsertRow(const std::string& key, int storedKind, const std::string& bytes,
                   std::int64_t number = 0) {
        if (!upsert)
            return false;
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, storedKind);
        if (storedKind == static_cast<int>(Kind::Integer)) {
            sqlite3_bind_int64(upsert, 3, number);
        } else if (storedKind & kInFile) {
            sqlite3_bind_text64(upsert, 3, bytes.data(), bytes.size(), SQLITE_STATIC, SQLITE_UTF8);
        } else {
            sqlite3_bind_blob64(upsert, 3, bytes.data(), bytes.size(), SQLITE_STATIC);
        }
        bool ok = sqlite3_step(upsert) == SQLITE_DONE;
        if (!ok)
            logError("Could not store preference \"" + key + "\"", sqlite3_errmsg(db));
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        return ok;
    }

    void removeKey(const std::string& key) {
        supersedePending(key);
        std::lock_guard oneWriter(writeMutex);
        std::lock_guard lock(mutex);
        if (!erase)
            return;
        sqlite3_bind_text(erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (sqlite3_step(erase) != SQLITE_DONE) {
            logError("Could not remove preference \"" + key + "\"", sqlite3_errmsg(db));
        } else if (files) {
            files->removeAllBut(key);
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

void Preferences::flushAll() {
    std::lock_guard lock(standardMutex());
    if (auto& instance = standardInstance())
        instance->flush();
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

void Preferences::setDataLater(const std::string& key, std::string bytes) {
    impl_->setLater(key, std::make_shared<Pending>(std::move(bytes)));
}

void Preferences::setDataLater(const std::string& key, std::function<std::string()> produce) {
    impl_->setLater(key, std::make_shared<Pending>(std::move(produce)));
}

void Preferences::flush() {
    impl_->flush();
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
