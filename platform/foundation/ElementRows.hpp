#pragma once
// The rows of a preference value kept as the elements of a JSON array, one row per element in the
// table "elements", ordered by a position that leaves room between neighbours, so inserting,
// replacing or removing one element writes that row alone. A change near the start of a key reads
// the positions around it from the index; one further in loads every position of the key and
// keeps them in memory to turn an index into its row. Changes are made inside the caller's
// transaction, and forget() drops what was kept when that transaction rolls back.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/ElementBatch.hpp"

namespace foundation {

class ElementRows {
  public:
    // A table with row ids keeps each row within its page up to about 4 KB; the table this
    // replaces, ordered by (key, position) alone (WITHOUT ROWID), spilled every row over about
    // 1 KB to a page of its own and took about four times the room of its bytes.
    static constexpr const char* kSchema =
        "CREATE TABLE IF NOT EXISTS elements("
        "  id INTEGER PRIMARY KEY, key TEXT NOT NULL, position INTEGER NOT NULL,"
        "  bytes BLOB NOT NULL);"
        "CREATE UNIQUE INDEX IF NOT EXISTS elements_order ON elements(key, position);";

    // Whether the rows still sit in the table this replaced. Every statement here reads and
    // writes that table as well, so a store can be used before its rows are moved.
    static bool hasEarlierLayout(sqlite3* db);
    // Creates the table, unless the store has the earlier one.
    static bool create(sqlite3* db, std::string& why);
    // Moves the rows of the earlier table into this one in one transaction: a failure or a kill
    // leaves the earlier table as it was. Nothing to do (true) for a store without it.
    static bool moveToCompactTable(sqlite3* db, std::string& why);

    explicit ElementRows(sqlite3* db);
    ~ElementRows();
    ElementRows(const ElementRows&) = delete;
    ElementRows& operator=(const ElementRows&) = delete;

    bool prepared(std::string& why) const;

    // The elements of the key as one JSON array.
    bool readJoined(const std::string& key, std::string& out, std::string& why);
    // The elements of the key handed to `reader` in batches, never joined. False when reading
    // failed (`why` says why) or the reader refused a batch (`why` stays empty).
    bool readInBatches(const std::string& key, ElementsReader& reader, std::string& why);

    bool replaceAll(const std::string& key, const std::vector<std::string_view>& elements,
                    std::string& why);
    bool insert(const std::string& key, std::size_t index, std::string_view bytes,
                std::string& why);
    bool replace(const std::string& key, std::size_t index, std::string_view bytes,
                 std::string& why);
    bool remove(const std::string& key, std::size_t index, std::string& why);
    // Removes the elements at `indices`, given highest first: each is the index before any of
    // them went, as removing them one by one in that order would have it.
    bool removeDescending(const std::string& key, const std::vector<std::size_t>& indices,
                          std::string& why);
    bool removeKey(const std::string& key, std::string& why);
    bool renameKey(const std::string& from, const std::string& to, std::string& why);
    void forget();

  private:
    bool loadPositions(const std::string& key, std::string& why);
    bool positionsLoaded(const std::string& key) const;
    // Whether the change at `index` reads the positions around it rather than loading them all.
    bool readsNear(const std::string& key, std::size_t index) const;
    // Up to `count` positions of the key from `index` on, read from the index.
    bool readNear(const std::string& key, std::size_t index, std::size_t count,
                  std::vector<std::int64_t>& out, std::string& why);
    // The position of the row at `index`; none when there is no such row.
    bool positionAt(const std::string& key, std::size_t index,
                    std::optional<std::int64_t>& position, std::string& why);
    // The position a new row at `index` takes between its neighbours, read from the index; none
    // when they leave no room, or the index lies past the end.
    bool newPositionNear(const std::string& key, std::size_t index,
                         std::optional<std::int64_t>& position, std::string& why);
    bool renumber(const std::string& key, std::string& why);
    bool rewriteAll(const std::string& key, const std::vector<std::string_view>& elements,
                    std::string& why);
    bool insertRow(const std::string& key, std::int64_t position, std::string_view bytes,
                   std::string& why);
    bool fail(std::string& why) const;

    sqlite3* db_;
    sqlite3_stmt* selectAll_ = nullptr;
    sqlite3_stmt* selectRows_ = nullptr;
    sqlite3_stmt* selectPositions_ = nullptr;
    sqlite3_stmt* selectNear_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteKey_ = nullptr;
    sqlite3_stmt* size_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
    std::string prepareError_;
    std::string cachedKey_;
    bool cached_ = false;
    std::vector<std::int64_t> positions_;
};

}  // namespace foundation
