#include "platform/foundation/IntegrityCheck.hpp"

#include <sqlite3.h>

namespace foundation {

namespace {

bool corruptionCode(sqlite3* db) {
    // Masks the extended code to its primary one; a null handle means sqlite3_open_v2 could not
    // allocate one.
    int code = db ? sqlite3_errcode(db) & 0xff : SQLITE_NOMEM;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

IntegrityCheck::Verdict failed(sqlite3* db) {
    return {corruptionCode(db) ? IntegrityCheck::Result::corrupt : IntegrityCheck::Result::notRun,
            db ? sqlite3_errmsg(db) : "out of memory"};
}

}  // namespace

IntegrityCheck::IntegrityCheck(const std::filesystem::path& file)
    : verdict_(std::async(std::launch::async, [file] { return run(file); })) {}

IntegrityCheck::~IntegrityCheck() {
    if (verdict_.valid())
        verdict_.wait();
}

IntegrityCheck::Verdict IntegrityCheck::verdict() {
    return verdict_.get();
}

IntegrityCheck::Verdict IntegrityCheck::run(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    Verdict verdict;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        verdict = failed(db);
    } else {
        // Waits up to two seconds for a lock held by another connection before the step fails as
        // busy.
        sqlite3_busy_timeout(db, 2000);
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr) != SQLITE_OK ||
            sqlite3_step(statement) != SQLITE_ROW) {
            verdict = failed(db);
        } else {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            verdict.detail = text ? text : "";
            // The first row of quick_check is "ok" when it finds nothing wrong; otherwise that row
            // holds its first finding.
            verdict.result = verdict.detail == "ok" ? Result::ok : Result::corrupt;
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    return verdict;
}

}  // namespace foundation
