/*
 * Stores each element of a key's list as its own row, ordered by a sparse integer position, and
 * turns list indices into those positions. Every statement is prepared once in the constructor and
 * reused, and Step resets it after each use, so each statement is bound, stepped and reset within
 * one scope. A change by index either reads the neighbours' positions through LIMIT/OFFSET or
 * works from positions_, an ascending copy of one key's positions that each change keeps in step
 * with the table. When a gap between neighbours runs out, the key is rewritten at evenly spaced
 * positions and the change is retried.
 */
#include "platform/foundation/ElementRows.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace foundation {

namespace {

// Room between neighbours: a billion inserts at either end, or 31 in one gap, before renumbering.
constexpr std::int64_t kGap = std::int64_t{1} << 32;
// The extremes a first or last position may take and still move one kGap further out without
// overflowing: an insert before the first row needs it above kLowest, and one after the last row
// needs it below kHighest.
constexpr auto kLowest = std::numeric_limits<std::int64_t>::min() + kGap;
constexpr auto kHighest = std::numeric_limits<std::int64_t>::max() - kGap;
// A change this near the start of a key whose positions are not in memory reads the positions
// around it from the index instead: loading every position of a million rows takes a third of a
// second on a busy machine, and the first change of a session (a memo added at the top) would
// wait for it.
constexpr std::size_t kNearStart = 1024;

// Resets a statement and its bindings when the step is done, whatever the outcome.
struct Step {
    sqlite3_stmt* statement;
    // Runs at scope end, after early returns too, so no statement stays mid-result or keeps
    // pointers to a caller's key or bytes bound.
    ~Step() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

// SQLITE_STATIC binds the key's own buffer without a copy, so the string must outlive the step;
// every caller keeps it alive past its Step.
void bindKey(sqlite3_stmt* statement, const std::string& key) {
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

}  // namespace

namespace {

// Runs every statement in `sql` in turn; on failure `why` takes SQLite's message, or the
// connection's last error when none was given.
bool exec(sqlite3* db, const std::string& sql, std::string& why) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    why = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

}  // namespace

// The earlier table was ordered by (key, position) alone.
bool ElementRows::hasEarlierLayout(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    bool earlier = false;
    // Reads the stored CREATE statement of elements; a missing table, or a failed prepare or step,
    // counts as the current layout.
    if (sqlite3_prepare_v2(
            db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'elements'", -1,
            &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        earlier = sql && std::string_view(sql).find("WITHOUT ROWID") != std::string_view::npos;
    }
    sqlite3_finalize(statement);
    return earlier;
}

bool ElementRows::create(sqlite3* db, std::string& why) {
    // With the earlier table present, kSchema is not run, so that table gets no elements_order
    // index of its own.
    return hasEarlierLayout(db) || exec(db, kSchema, why);
}

bool ElementRows::moveToCompactTable(sqlite3* db, std::string& why) {
    if (!hasEarlierLayout(db))
        return true;
    // The rows are copied in their order, so that reading them in order reads the table from
    // its start to its end.
    std::string move = std::string(
                           "BEGIN IMMEDIATE;"
                           "ALTER TABLE elements RENAME TO elements_earlier;") +
                       kSchema +
                       "INSERT INTO elements(key, position, bytes) SELECT key, position, bytes "
                       "  FROM elements_earlier ORDER BY key, position;"
                       "DROP TABLE elements_earlier;"
                       "COMMIT;";
    // BEGIN IMMEDIATE takes the write lock before the rename, so no other connection writes
    // between the copy and the drop.
    if (exec(db, move, why))
        return true;
    // The batch stops at the failing statement inside the open transaction; rolling back restores
    // the earlier table under its own name. The rollback's result is ignored, as a failed BEGIN
    // leaves nothing to undo.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    why = "could not move the rows into their compact table: " + why;
    return false;
}

ElementRows::ElementRows(sqlite3* db) : db_(db) {
    struct Statement {
        sqlite3_stmt** slot;
        const char* sql;
    };
    // Only the first failure is kept, for prepared() to report; a statement that failed to prepare
    // stays null. PERSISTENT tells SQLite each statement will be reused many times.
    for (auto [slot, sql] : {
             Statement{&selectAll_, "SELECT bytes FROM elements WHERE key = ?1 ORDER BY position"},
             Statement{&selectRows_,
                       "SELECT position, bytes FROM elements WHERE key = ?1 ORDER BY position"},
             Statement{&selectPositions_,
                       "SELECT position FROM elements WHERE key = ?1 ORDER BY position"},
             Statement{&selectNear_,
                       "SELECT position FROM elements WHERE key = ?1 ORDER BY position "
                       "LIMIT ?2 OFFSET ?3"},
             Statement{&insert_, "INSERT INTO elements(key, position, bytes) VALUES (?1, ?2, ?3)"},
             Statement{&update_, "UPDATE elements SET bytes = ?3 WHERE key = ?1 AND position = ?2"},
             Statement{&delete_, "DELETE FROM elements WHERE key = ?1 AND position = ?2"},
             Statement{&deleteKey_, "DELETE FROM elements WHERE key = ?1"},
             Statement{&size_,
                       "SELECT coalesce(sum(length(bytes) + 1), 0) FROM elements "
                       "WHERE key = ?1"},
             Statement{&count_, "SELECT count(*) FROM elements WHERE key = ?1"},
         }) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) !=
                SQLITE_OK &&
            prepareError_.empty()) {
            prepareError_ = sqlite3_errmsg(db_);
        }
    }
}

ElementRows::~ElementRows() {
    // sqlite3_finalize on a null statement does nothing, so slots that failed to prepare are fine
    // here.
    for (auto* statement : {selectAll_, selectRows_, selectPositions_, selectNear_, insert_,
                            update_, delete_, deleteKey_, size_, count_}) {
        sqlite3_finalize(statement);
    }
}

bool ElementRows::prepared(std::string& why) const {
    if (prepareError_.empty())
        return true;
    why = prepareError_;
    return false;
}

// Copies the connection's latest error into why and returns false, which lets callers write
// `return done || fail(why)`.
bool ElementRows::fail(std::string& why) const {
    why = sqlite3_errmsg(db_);
    return false;
}

bool ElementRows::readJoined(const std::string& key, std::string& out, std::string& why) {
    // Sized once: growing a string of tens of megabytes copies it again and again.
    {
        // The sum counts each element's bytes plus one, and the +2 covers both brackets with room
        // to spare. Example: elements "1" and "22" sum to 5, so 7 is reserved for "[1,22]", six
        // bytes; no rows reserve 2 for "[]".
        Step step{size_};
        bindKey(size_, key);
        if (sqlite3_step(size_) != SQLITE_ROW)
            return fail(why);
        out.clear();
        out.reserve(static_cast<std::size_t>(sqlite3_column_int64(size_, 0)) + 2);
    }
    Step step{selectAll_};
    bindKey(selectAll_, key);
    // assign drops whatever out held; a comma goes in only once out holds more than the opening
    // bracket.
    out.assign(1, '[');
    int rc;
    while ((rc = sqlite3_step(selectAll_)) == SQLITE_ROW) {
        if (out.size() > 1)
            out.push_back(',');
        auto* bytes = static_cast<const char*>(sqlite3_column_blob(selectAll_, 0));
        out.append(bytes ? bytes : "",
                   static_cast<std::size_t>(sqlite3_column_bytes(selectAll_, 0)));
    }
    out.push_back(']');
    // A step that stopped on an error leaves out partly built.
    return rc == SQLITE_DONE || fail(why);
}

bool ElementRows::readInBatches(const std::string& key, ElementsReader& reader, std::string& why) {
    std::size_t count = 0;
    {
        // The count is read first so that reader.sized gets the total before any batch, and the
        // final check can tell whether rows changed during the read.
        Step step{count_};
        bindKey(count_, key);
        if (sqlite3_step(count_) != SQLITE_ROW)
            return fail(why);
        count = static_cast<std::size_t>(sqlite3_column_int64(count_, 0));
    }
    ElementBatches batches(reader, reader.sized(count));
    Step step{selectAll_};
    bindKey(selectAll_, key);
    ElementBatch* batch = nullptr;
    std::size_t read = 0;
    // Ends the batch's bytes with a NUL, submits it and clears batch so the next row opens a new
    // one; false once batches has refused a batch.
    auto handOver = [&] {
        batch->bytes.push_back('\0');
        batches.submit(*std::exchange(batch, nullptr));
        return !batches.refused();
    };
    int rc;
    while ((rc = sqlite3_step(selectAll_)) == SQLITE_ROW) {
        if (!batch) {
            batch = &batches.next();
            // first is the index, in the whole list, of the batch's first element.
            batch->first = read;
        } else {
            batch->bytes.push_back(',');
        }
        auto* bytes = static_cast<const char*>(sqlite3_column_blob(selectAll_, 0));
        batch->bytes.append(bytes ? bytes : "",
                            static_cast<std::size_t>(sqlite3_column_bytes(selectAll_, 0)));
        // ends holds each element's end offset; the next element starts one past it, after its
        // comma. Example: elements "1" and "22" give bytes "1,22" and ends 1 and 4.
        batch->ends.push_back(batch->bytes.size());
        ++batch->count;
        ++read;
        // A batch closes once it reaches kBatchBytes, so an element larger than that fills a batch
        // alone. A refusal breaks out with rc still SQLITE_ROW, so the function returns false with
        // why untouched.
        if (batch->bytes.size() >= ElementBatches::kBatchBytes && !handOver())
            break;
    }
    // Submits the last, partly filled batch; finish() is called either way.
    if (batch)
        handOver();
    bool taken = batches.finish();
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        return fail(why);
    // Rows another connection added or removed between the count and the reading.
    return taken && rc == SQLITE_DONE && read == count;
}

bool ElementRows::loadPositions(const std::string& key, std::string& why) {
    // Reuses positions_ while they belong to key. cached_ is cleared before reading, so a failed
    // read leaves nothing marked loaded.
    if (cached_ && cachedKey_ == key)
        return true;
    cached_ = false;
    positions_.clear();
    Step step{selectPositions_};
    bindKey(selectPositions_, key);
    int rc;
    while ((rc = sqlite3_step(selectPositions_)) == SQLITE_ROW)
        positions_.push_back(sqlite3_column_int64(selectPositions_, 0));
    if (rc != SQLITE_DONE)
        return fail(why);
    cachedKey_ = key;
    cached_ = true;
    return true;
}

// cachedKey_ is kept, but with cached_ false positionsLoaded fails for every key.
void ElementRows::forget() {
    cached_ = false;
    positions_.clear();
}

bool ElementRows::insertRow(const std::string& key, std::int64_t position, std::string_view bytes,
                            std::string& why) {
    // Writes one row without touching positions_; each caller updates the cache or leaves it
    // unloaded. A position already used by the key fails on the unique index and returns false.
    Step step{insert_};
    bindKey(insert_, key);
    sqlite3_bind_int64(insert_, 2, position);
    sqlite3_bind_blob64(insert_, 3, bytes.data(), bytes.size(), SQLITE_STATIC);
    return sqlite3_step(insert_) == SQLITE_DONE || fail(why);
}

bool ElementRows::removeKey(const std::string& key, std::string& why) {
    Step step{deleteKey_};
    bindKey(deleteKey_, key);
    // Compared even when nothing is cached; the cache matters only when the dropped key is the one
    // in positions_.
    if (cachedKey_ == key)
        forget();
    return sqlite3_step(deleteKey_) == SQLITE_DONE || fail(why);
}

// A whole new list usually shares most of its elements with the stored one (a merge adds a few
// memos): only the rows between the unchanged beginning and end are rewritten.
bool ElementRows::replaceAll(const std::string& key, const std::vector<std::string_view>& elements,
                             std::string& why) {
    std::vector<std::int64_t> oldPositions;
    std::vector<std::string> oldBytes;
    {
        Step step{selectRows_};
        bindKey(selectRows_, key);
        int rc;
        while ((rc = sqlite3_step(selectRows_)) == SQLITE_ROW) {
            oldPositions.push_back(sqlite3_column_int64(selectRows_, 0));
            auto* bytes = static_cast<const char*>(sqlite3_column_blob(selectRows_, 1));
            oldBytes.emplace_back(bytes ? bytes : "",
                                  static_cast<std::size_t>(sqlite3_column_bytes(selectRows_, 1)));
        }
        if (rc != SQLITE_DONE)
            return fail(why);
    }
    // Longest common beginning and end. The suffix stops before overlapping the prefix in either
    // list, so no element is counted twice. Example: old [a,b,c] and new [a,x,y,c] give prefix 1,
    // suffix 1 and count 2.
    std::size_t prefix = 0;
    while (prefix < oldBytes.size() && prefix < elements.size() &&
           oldBytes[prefix] == elements[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < oldBytes.size() - prefix && suffix < elements.size() - prefix &&
           oldBytes[oldBytes.size() - 1 - suffix] == elements[elements.size() - 1 - suffix]) {
        ++suffix;
    }
    std::size_t count = elements.size() - prefix - suffix;
    // low and high are the positions of the nearest unchanged rows before and after the middle;
    // each is absent when its side has no unchanged row.
    std::optional<std::int64_t> low, high;
    if (prefix > 0)
        low = oldPositions[prefix - 1];
    if (suffix > 0)
        high = oldPositions[oldPositions.size() - suffix];
    std::vector<std::int64_t> middle(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto n = static_cast<std::int64_t>(i);
        // Between both, positions are spaced (high - low) / (count + 1) apart, rounded down.
        // Example: low 0, high 2^33, count 2 give a step of 2863311530 and positions 2863311530
        // and 5726623060. With one side only, they run kGap apart outward from it; with neither,
        // 0, kGap, 2*kGap.
        if (low && high) {
            middle[i] = *low + (*high - *low) / static_cast<std::int64_t>(count + 1) * (n + 1);
        } else if (low) {
            middle[i] = *low + (n + 1) * kGap;
        } else if (high) {
            middle[i] = *high - (static_cast<std::int64_t>(count) - n) * kGap;
        } else {
            middle[i] = n * kGap;
        }
    }
    // A step of at least 1 keeps the middle positions distinct, with the last, low + step*count,
    // below high. Positions must also stay within half the int64 range; otherwise the whole key is
    // rewritten from 0.
    bool roomy = !(low && high) || (*high - *low) / static_cast<std::int64_t>(count + 1) >= 1;
    constexpr auto kEdge = std::numeric_limits<std::int64_t>::max() / 2;
    bool inRange = std::all_of(middle.begin(), middle.end(),
                               [](std::int64_t p) { return p > -kEdge && p < kEdge; });
    if (!roomy || !inRange)
        return rewriteAll(key, elements, why);
    // The old middle rows go before the new ones come in, so a new position equal to an old one
    // does not collide in the unique index.
    for (std::size_t i = prefix; i < oldPositions.size() - suffix; ++i) {
        Step step{delete_};
        bindKey(delete_, key);
        sqlite3_bind_int64(delete_, 2, oldPositions[i]);
        if (sqlite3_step(delete_) != SQLITE_DONE)
            return fail(why);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!insertRow(key, middle[i], elements[prefix + i], why))
            return false;
    }
    // positions_ is rebuilt from prefix, middle and suffix, each ascending, instead of being read
    // back.
    std::vector<std::int64_t> positions(oldPositions.begin(),
                                        oldPositions.begin() + static_cast<std::ptrdiff_t>(prefix));
    positions.insert(positions.end(), middle.begin(), middle.end());
    positions.insert(positions.end(), oldPositions.end() - static_cast<std::ptrdiff_t>(suffix),
                     oldPositions.end());
    positions_ = std::move(positions);
    cachedKey_ = key;
    cached_ = true;
    return true;
}

bool ElementRows::rewriteAll(const std::string& key, const std::vector<std::string_view>& elements,
                             std::string& why) {
    // Drops every row of key, and the cache if it held key, then inserts at 0, kGap, 2*kGap and
    // on. The cache is set only after every insert has succeeded, so a failure partway leaves it
    // unloaded.
    if (!removeKey(key, why))
        return false;
    std::vector<std::int64_t> positions;
    positions.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        positions.push_back(static_cast<std::int64_t>(i) * kGap);
        if (!insertRow(key, positions.back(), elements[i], why))
            return false;
    }
    positions_ = std::move(positions);
    cachedKey_ = key;
    cached_ = true;
    return true;
}

// Rewrites every row of the key at evenly spaced positions, for when a gap has run out.
bool ElementRows::renumber(const std::string& key, std::string& why) {
    // The bytes are copied out because rewriteAll deletes the very rows selectAll_ reads; the
    // views handed on point into rows, which lives until rewriteAll returns.
    std::vector<std::string> rows;
    {
        Step step{selectAll_};
        bindKey(selectAll_, key);
        int rc;
        while ((rc = sqlite3_step(selectAll_)) == SQLITE_ROW) {
            auto* bytes = static_cast<const char*>(sqlite3_column_blob(selectAll_, 0));
            rows.emplace_back(bytes ? bytes : "",
                              static_cast<std::size_t>(sqlite3_column_bytes(selectAll_, 0)));
        }
        if (rc != SQLITE_DONE)
            return fail(why);
    }
    std::vector<std::string_view> views(rows.begin(), rows.end());
    return rewriteAll(key, views, why);
}

bool ElementRows::positionsLoaded(const std::string& key) const {
    return cached_ && cachedKey_ == key;
}

bool ElementRows::readNear(const std::string& key, std::size_t index, std::size_t count,
                           std::vector<std::int64_t>& out, std::string& why) {
    // Appends to out without clearing it. OFFSET steps over the rows before index, which is why
    // readsNear keeps this path to indices below kNearStart.
    Step step{selectNear_};
    bindKey(selectNear_, key);
    sqlite3_bind_int64(selectNear_, 2, static_cast<sqlite3_int64>(count));
    sqlite3_bind_int64(selectNear_, 3, static_cast<sqlite3_int64>(index));
    int rc;
    while ((rc = sqlite3_step(selectNear_)) == SQLITE_ROW)
        out.push_back(sqlite3_column_int64(selectNear_, 0));
    return rc == SQLITE_DONE || fail(why);
}

bool ElementRows::readsNear(const std::string& key, std::size_t index) const {
    // Only while positions_ does not hold this key; once loaded, the cache answers at any index.
    return index < kNearStart && !positionsLoaded(key);
}

bool ElementRows::positionAt(const std::string& key, std::size_t index,
                             std::optional<std::int64_t>& position, std::string& why) {
    // position stays empty for an index at or past the end, on both paths.
    position.reset();
    if (readsNear(key, index)) {
        std::vector<std::int64_t> found;
        if (!readNear(key, index, 1, found, why))
            return false;
        if (!found.empty())
            position = found.front();
        return true;
    }
    if (!loadPositions(key, why))
        return false;
    if (index < positions_.size())
        position = positions_[index];
    return true;
}

bool ElementRows::newPositionNear(const std::string& key, std::size_t index,
                                  std::optional<std::int64_t>& position, std::string& why) {
    position.reset();
    std::vector<std::int64_t> around;
    // For index 0 reads the first position; otherwise the rows at index - 1 and index, the new
    // row's would-be neighbours.
    if (!readNear(key, index == 0 ? 0 : index - 1, index == 0 ? 1 : 2, around, why))
        return false;
    // An empty key starts at 0; at the front, one kGap before the first row; one row found past
    // index 0 means index is the end, so one kGap after it; two rows give their midpoint when they
    // differ by more than 1. Example: 10 and 20 give 15, while 10 and 11 give none. Any other
    // case, an index far past the end included, leaves position empty.
    if (index == 0 && around.empty())
        position = 0;
    else if (index == 0 && around.front() > kLowest)
        position = around.front() - kGap;
    else if (index > 0 && around.size() == 1 && around.front() < kHighest)
        position = around.front() + kGap;
    else if (index > 0 && around.size() == 2 && around[1] - around[0] > 1)
        position = around[0] + (around[1] - around[0]) / 2;
    return true;
}

bool ElementRows::insert(const std::string& key, std::size_t index, std::string_view bytes,
                         std::string& why) {
    // The near path never touches positions_, since readsNear holds only while they are not loaded
    // for this key.
    if (readsNear(key, index)) {
        std::optional<std::int64_t> position;
        if (!newPositionNear(key, index, position, why))
            return false;
        if (position)
            return insertRow(key, *position, bytes, why);
        // No room beside the neighbours, or an index past the end: worked out from them all.
    }
    if (!loadPositions(key, why))
        return false;
    // An index past the end appends.
    index = std::min(index, positions_.size());
    std::int64_t position = 0;
    if (positions_.empty()) {
        position = 0;
    } else if (index == 0 && positions_.front() > kLowest) {
        position = positions_.front() - kGap;
    } else if (index == positions_.size() && positions_.back() < kHighest) {
        position = positions_.back() + kGap;
    } else if (index > 0 && index < positions_.size() &&
               positions_[index] - positions_[index - 1] > 1) {
        position = positions_[index - 1] + (positions_[index] - positions_[index - 1]) / 2;
    } else {
        // renumber leaves positions_ loaded for key and kGap apart, so the retried insert finds
        // room on the cached path.
        if (!renumber(key, why))
            return false;
        return insert(key, index, bytes, why);
    }
    if (!insertRow(key, position, bytes, why))
        return false;
    // The new position lies between positions_[index - 1] and positions_[index], so the cache
    // stays ascending.
    positions_.insert(positions_.begin() + static_cast<std::ptrdiff_t>(index), position);
    return true;
}

bool ElementRows::replace(const std::string& key, std::size_t index, std::string_view bytes,
                          std::string& why) {
    std::optional<std::int64_t> position;
    if (!positionAt(key, index, position, why))
        return false;
    if (!position)
        return true;  // as a read applies it: nothing there to replace
    // The row keeps its position, so positions_ needs no update.
    Step step{update_};
    bindKey(update_, key);
    sqlite3_bind_int64(update_, 2, *position);
    sqlite3_bind_blob64(update_, 3, bytes.data(), bytes.size(), SQLITE_STATIC);
    return sqlite3_step(update_) == SQLITE_DONE || fail(why);
}

bool ElementRows::remove(const std::string& key, std::size_t index, std::string& why) {
    std::optional<std::int64_t> position;
    if (!positionAt(key, index, position, why))
        return false;
    if (!position)
        return true;
    Step step{delete_};
    bindKey(delete_, key);
    sqlite3_bind_int64(delete_, 2, *position);
    if (sqlite3_step(delete_) != SQLITE_DONE)
        return fail(why);
    // On the near path nothing is cached for key, so there is nothing to erase.
    if (positionsLoaded(key))
        positions_.erase(positions_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool ElementRows::removeDescending(const std::string& key, const std::vector<std::size_t>& indices,
                                   std::string& why) {
    if (!loadPositions(key, why))
        return false;
    // gone marks rows against positions_ as they stood before any deletion, so each index names
    // its row from before any went; a repeated or out-of-range index is skipped.
    std::vector<bool> gone(positions_.size());
    for (std::size_t index : indices) {
        if (index >= positions_.size() || gone[index])
            continue;
        Step step{delete_};
        bindKey(delete_, key);
        sqlite3_bind_int64(delete_, 2, positions_[index]);
        if (sqlite3_step(delete_) != SQLITE_DONE)
            return fail(why);
        gone[index] = true;
    }
    // One pass over the positions, however many went: erasing them one by one would move the
    // rest of a large collection once per removal.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        if (!gone[i])
            positions_[kept++] = positions_[i];
    }
    positions_.resize(kept);
    return true;
}

bool ElementRows::renameKey(const std::string& from, const std::string& to, std::string& why) {
    // Prepared on each call, and rename finalizes it on every return.
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> rename(nullptr, sqlite3_finalize);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "UPDATE elements SET key = ?2 WHERE key = ?1", -1, &statement,
                           nullptr) != SQLITE_OK) {
        return fail(why);
    }
    rename.reset(statement);
    bindKey(statement, from);
    sqlite3_bind_text(statement, 2, to.data(), static_cast<int>(to.size()), SQLITE_STATIC);
    // Drops the cache whatever key it held, since that key may be from or to.
    forget();
    return sqlite3_step(statement) == SQLITE_DONE || fail(why);
}

}  // namespace foundation
