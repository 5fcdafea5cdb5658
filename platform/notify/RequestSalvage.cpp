/*
 * Recovers what it can from a damaged requests store and then moves the damaged files aside.
 * salvageRequests first reads the table through SQLite, read-only. Only when that stops before
 * SQLITE_DONE does it fall back to PageSalvage, which hands over shape-checked rows and the
 * identifiers still in the index. Rows from both passes are merged by identifier, keeping the
 * highest revision, and unusable rows are dropped. Index identifiers with no surviving row become
 * the lost set, which lostText words for the user.
 */
#include "platform/notify/RequestSalvage.hpp"

#include <sqlite3.h>

#include <map>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/PageSalvage.hpp"
#include "platform/foundation/StoreFiles.hpp"
#include "platform/foundation/TimeStamp.hpp"
#include "platform/notify/RequestRows.hpp"

namespace notify {

namespace fs = std::filesystem;

namespace {

// The newest revision of each request met, by identifier.
class NewestRows {
  public:
    void keep(sqlite3_stmt* statement) {
        StoredRequest row = readRequestRow(statement);
        // try_emplace keeps the first copy of an identifier, and a later copy replaces it only
        // with a strictly higher revision, so equal revisions keep the one seen first.
        auto [at, added] = found_.try_emplace(row.request.identifier, row);
        if (!added && at->second.revision < row.revision)
            at->second = std::move(row);
    }
    std::map<std::string, StoredRequest>& found() { return found_; }

  private:
    std::map<std::string, StoredRequest> found_;
};

// Reads the table as SQLite still can; true when it read to the end.
bool readWhole(const fs::path& file, NewestRows& rows) {
    // A problem reported by storeFilesProblem skips SQLite entirely, so salvage goes straight to
    // the page pass.
    if (!foundation::storeFilesProblem(file).empty())
        return false;
    sqlite3* db = nullptr;
    bool whole = false;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // Rows read before an error stay in `rows`, so the page pass only adds to them or replaces
        // them with newer revisions.
        RequestStatement statement(db, std::string("SELECT ") + kRequestColumns + " FROM requests");
        int result = SQLITE_ERROR;
        while (statement && (result = sqlite3_step(statement.get())) == SQLITE_ROW)
            rows.keep(statement.get());
        // Only SQLITE_DONE counts as whole. A failed prepare leaves result at SQLITE_ERROR, so the
        // page pass runs.
        whole = result == SQLITE_DONE;
    }
    // Closed even when the open failed, since sqlite3_open_v2 can still return a handle that must
    // be released; a null handle is a no-op.
    sqlite3_close_v2(db);
    return whole;
}

}  // namespace

std::string SalvagedRequests::lostText() const {
    if (lost.empty())
        return {};
    // Starts with a space so it can be appended straight after a sentence. For lost "a" and "b"
    // the text is " 2 reminders could not be recovered:\na\nb".
    std::string text = " " + std::to_string(lost.size()) +
                       (lost.size() == 1 ? " reminder" : " reminders") + " could not be recovered:";
    for (const std::string& identifier : lost)
        text += "\n" + identifier;
    return text;
}

SalvagedRequests salvageRequests(const fs::path& file) {
    NewestRows rows;
    std::set<std::string> indexed;
    if (!readWhole(file, rows)) {
        auto outcome = foundation::PageSalvage::read(
            file,
            [&](sqlite3_stmt* statement) {
                if (hasRequestShape(statement))
                    rows.keep(statement);
            },
            [&](const std::string& identifier) { indexed.insert(identifier); });
        if (!outcome.problem.empty())
            foundation::logError("Could not read the damaged notification store page by page",
                                 outcome.problem);
    }
    SalvagedRequests salvaged;
    for (auto& [identifier, row] : rows.found()) {
        // Any identifier that produced a row is no longer counted as lost, even if that row is
        // then dropped as unusable.
        indexed.erase(identifier);
        if (whyUnusable(row).empty())
            salvaged.rows.push_back(std::move(row));
    }
    salvaged.lost = std::move(indexed);
    return salvaged;
}

fs::path moveStoreAside(const fs::path& file) {
    std::string stamp = foundation::utcTimeStamp();
    // One timestamp serves all three files, so the database and its -wal and -shm companions keep
    // matching names, which SQLite needs to pair them.
    fs::path kept = file.string() + ".unreadable-" + stamp;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path from = file.string() + suffix;
        std::error_code error;
        // A missing companion is skipped. A failed rename is logged, the other files are still
        // moved, and `kept` is returned either way.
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

}  // namespace notify
