#pragma once
// The rows of the reminders' store: its table, and a stored request read from or bound to one
// of its statements.

#include <sqlite3.h>

#include <string>

#include "platform/notify/RequestStore.hpp"

namespace notify {

inline constexpr const char* kRequestsSchema =
    "CREATE TABLE IF NOT EXISTS requests ("
    " identifier TEXT PRIMARY KEY NOT NULL, revision INTEGER NOT NULL,"
    " title TEXT NOT NULL, subtitle TEXT NOT NULL, sound TEXT NOT NULL,"
    " year INTEGER, month INTEGER, day INTEGER, hour INTEGER, minute INTEGER, second INTEGER,"
    " weekday INTEGER, repeats INTEGER NOT NULL, due REAL NOT NULL, zone TEXT NOT NULL)";

// Every column of a row, in the order the functions below read and bind them.
inline constexpr const char* kRequestColumns =
    "identifier, revision, title, subtitle, sound, year, month, day, hour, minute, second, "
    "weekday, repeats, due, zone";

// A prepared statement, finalized when it goes; false when it could not be prepared.
class RequestStatement {
  public:
    RequestStatement(sqlite3* db, const std::string& sql);
    ~RequestStatement() { sqlite3_finalize(statement_); }
    RequestStatement(const RequestStatement&) = delete;
    RequestStatement& operator=(const RequestStatement&) = delete;
    sqlite3_stmt* get() const { return statement_; }
    explicit operator bool() const { return statement_ != nullptr; }

  private:
    sqlite3_stmt* statement_ = nullptr;
};

std::string columnText(sqlite3_stmt* statement, int index);
// Binds a copy of `text` to parameter `index`.
void bindText(sqlite3_stmt* statement, int index, const std::string& text);

// The request of the row `statement` stands on (its columns as kRequestColumns lists them).
StoredRequest readRequestRow(sqlite3_stmt* statement);
// Binds the request to parameters 1 to 15, in the order of kRequestColumns.
void bindRequestRow(sqlite3_stmt* statement, const StoredRequest& row);
// Whether a row read page by page from a damaged store has the shape of a stored request.
bool hasRequestShape(sqlite3_stmt* statement);
// Why a stored request can never be scheduled, or "".
std::string whyUnusable(const StoredRequest& row);

}  // namespace notify
