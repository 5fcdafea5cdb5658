#pragma once
// What SQLite can still decode of a damaged database, page by page, past damaged pages, a file
// cut short and a header overwritten: every page that holds table rows is read on its own as a
// one-page table by SQLite itself, and every page of an index as an index, in a scratch copy
// whose first page (the header and the schema) is replaced by one of our own. So nothing the
// damaged file says about its schema is ever parsed, and the damaged file is only read. Pages
// the file lists as free are skipped: what was deleted stays deleted.

#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace foundation {

class PageSalvage {
  public:
    static constexpr int kColumns = 16;  // fields read of each row; those past them are dropped

    // Called with a statement whose columns 0 … kColumns-1 are the row's fields (NULL past its
    // last); the statement is valid only during the call.
    using RowReader = std::function<void(sqlite3_stmt* row)>;
    // Called with the first field of each index entry that is text.
    using KeyReader = std::function<void(const std::string& key)>;

    struct Outcome {
        std::size_t pagesRead = 0;  // pages that gave rows or keys
        std::string problem;        // why nothing could be read, or ""
    };

    // Reads the database at `damaged` (with its write-ahead log beside it, when there is one).
    static Outcome read(const std::filesystem::path& damaged, const RowReader& onRow,
                        const KeyReader& onKey = {});
};

}  // namespace foundation
