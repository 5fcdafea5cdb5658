/*
 * Converts between a StoredRequest and the fifteen columns of a requests row. Reading takes result
 * columns 0 to 14, and binding fills parameters 1 to 15, both in kRequestColumns order, with the
 * seven optional date components as nullable integers. hasRequestShape screens rows recovered from
 * a damaged file before they are read, and whyUnusable decides whether a read row can ever be
 * scheduled.
 */
#include "platform/notify/RequestRows.hpp"

#include <optional>

#include "platform/foundation/PageSalvage.hpp"

namespace notify {

namespace {

// An absent component is stored as SQL NULL rather than 0, so a missing field stays distinct from
// a zero one.
void bindOptional(sqlite3_stmt* statement, int index, const std::optional<int>& value) {
    if (value)
        sqlite3_bind_int(statement, index, *value);
    else
        sqlite3_bind_null(statement, index);
}

// NULL reads back as nullopt, and any other storage type is converted by sqlite3_column_int.
std::optional<int> columnOptional(sqlite3_stmt* statement, int index) {
    if (sqlite3_column_type(statement, index) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int(statement, index);
}

}  // namespace

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, so `text` need not outlive
    // the statement; the explicit length keeps any embedded NUL bytes.
    sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

RequestStatement::RequestStatement(sqlite3* db, const std::string& sql) {
    // On failure the handle is reset to null, so operator bool reports false and the destructor's
    // finalize of null does nothing.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK)
        statement_ = nullptr;
}

std::string columnText(sqlite3_stmt* statement, int index) {
    const auto* text = sqlite3_column_text(statement, index);
    // The length comes from sqlite3_column_bytes, read after sqlite3_column_text, so text with
    // embedded NULs is kept whole; a NULL column gives "".
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))
                : std::string();
}

StoredRequest readRequestRow(sqlite3_stmt* s) {
    StoredRequest row;
    auto& r = row.request;
    auto& c = r.trigger.components;
    r.identifier = columnText(s, 0);
    row.revision = sqlite3_column_int64(s, 1);
    r.content = {columnText(s, 2), columnText(s, 3), columnText(s, 4)};
    // Result columns 5 to 11 hold year through weekday in that order, which puts repeats at 12,
    // due at 13 and zone at 14.
    int index = 5;
    for (auto* field : {&c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second, &c.weekday})
        *field = columnOptional(s, index++);
    r.trigger.repeats = sqlite3_column_int(s, 12) != 0;
    row.due = sqlite3_column_double(s, 13);
    row.zone = columnText(s, 14);
    return row;
}

void bindRequestRow(sqlite3_stmt* s, const StoredRequest& row) {
    const auto& r = row.request;
    const auto& c = r.trigger.components;
    bindText(s, 1, r.identifier);
    sqlite3_bind_int64(s, 2, row.revision);
    bindText(s, 3, r.content.title);
    bindText(s, 4, r.content.subtitle);
    bindText(s, 5, r.content.soundName);
    // Parameters sit one above the result columns: the seven components take 6 to 12, so repeats
    // is 13.
    int index = 6;
    for (const auto* field : {&c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second, &c.weekday})
        bindOptional(s, index++, *field);
    sqlite3_bind_int(s, 13, r.trigger.repeats ? 1 : 0);
    sqlite3_bind_double(s, 14, row.due);
    bindText(s, 15, row.zone);
}

bool hasRequestShape(sqlite3_stmt* s) {
    auto is = [s](int column, int type) { return sqlite3_column_type(s, column) == type; };
    // Identifier, title, subtitle, sound and zone must be TEXT, and every cell from the sixteenth
    // up to PageSalvage::kColumns must be NULL, so a row with more columns than a request is
    // rejected.
    for (int column : {0, 2, 3, 4, 14}) {
        if (!is(column, SQLITE_TEXT))
            return false;
    }
    for (int column = 15; column < foundation::PageSalvage::kColumns; ++column) {
        if (!is(column, SQLITE_NULL))
            return false;
    }
    // due is accepted as INTEGER as well as FLOAT, because a REAL with no fractional part may be
    // stored as an integer on disk and show up that way in a page-level read.
    return is(1, SQLITE_INTEGER) && is(12, SQLITE_INTEGER) &&
           (is(13, SQLITE_FLOAT) || is(13, SQLITE_INTEGER));
}

std::string whyUnusable(const StoredRequest& row) {
    // An empty identifier is refused first; otherwise the trigger's own invalidReason decides, and
    // "" means the row can be scheduled.
    if (row.request.identifier.empty())
        return "it has no identifier";
    return row.request.trigger.invalidReason();
}

}  // namespace notify
