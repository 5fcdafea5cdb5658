/*
 * Salvages a damaged SQLite database by working only on a scratch copy. The write-ahead log is
 * checkpointed into the copy when possible. The copy's header gives the page size and the
 * free-list pages, and its first page is then overwritten with a freshly built header and schema.
 * Reader points the schema's table or index root at each candidate page in turn, so SQLite decodes
 * that page alone, passing rows to the RowReader and text keys to the KeyReader. ScratchFolder
 * removes the copy and its helper files on every return from read.
 */
#include "platform/foundation/PageSalvage.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string_view>

#include "platform/foundation/FileDescriptor.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/StoreFiles.hpp"

namespace foundation {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic{"SQLite format 3\0", 16};
// Used when the header is unreadable or names an invalid size, and for the first page-count
// estimate before the real size is known.
constexpr int kFallbackPageSize = 4096;  // what our stores use
// The first byte of a page names its kind; read skips every page whose first byte is none of these
// three.
constexpr unsigned char kTableLeaf = 0x0D;
constexpr unsigned char kIndexLeaf = 0x0A;
constexpr unsigned char kIndexInterior = 0x02;

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;

// Owns one prepared statement; a failed prepare leaves it null, which readPage's loop treats as no
// rows, and finalizing null is a no-op in SQLite.
struct Statement {
    sqlite3_stmt* statement = nullptr;
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            statement = nullptr;
    }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// Reads size bytes, most significant first; e.g. bytes 0x10 0x00 give 4096. Callers pass at most 4
// bytes, so the value fits.
std::uint32_t bigEndian(const unsigned char* bytes, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// A scratch folder of our own, removed with everything in it.
class ScratchFolder {
  public:
    // mkdtemp fills in the XXXXXX in place and creates the folder; on failure path_ stays empty,
    // which read checks before copying and the destructor checks before removing.
    ScratchFolder() {
        std::error_code error;
        std::string pattern =
            (fs::temp_directory_path(error) / "tallowmark-salvage-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code error;
        if (!path_.empty())
            fs::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Reads pages of the scratch copy straight from its file.
class PageFile {
  public:
    // Opened read-write because the first page is rewritten in place.
    explicit PageFile(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR | O_CLOEXEC)) {}
    bool isOpen() const { return fd_.isOpen(); }

    // A short read near the end of a truncated file returns fewer bytes and a failed pread returns
    // an empty string, so callers check the size rather than an error.
    std::string read(std::int64_t offset, std::size_t size) const {
        std::string bytes(size, '\0');
        ssize_t got = ::pread(fd_.get(), bytes.data(), size, offset);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    }
    // True only when every byte went out in this one call.
    bool write(std::int64_t offset, const std::string& bytes) const {
        return ::pwrite(fd_.get(), bytes.data(), bytes.size(), offset) ==
               static_cast<ssize_t>(bytes.size());
    }
    // The size in bytes, found by seeking to the end; lseek gives -1 on failure.
    std::int64_t size() const { return ::lseek(fd_.get(), 0, SEEK_END); }

  private:
    FileDescriptor fd_;
};

// Overwrites an existing destination; true only when copy_file succeeded and set no error code.
bool copyFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, error) && !error;
}

// The log's pages go into the copy where SQLite can still read the copy's header; otherwise the
// file's own pages are all there is.
void applyLog(const fs::path& copy) {
    // A TRUNCATE checkpoint moves the log's pages into the copy. sqlite3_close_v2 runs even when
    // open failed, because SQLite can hand back a handle then, and closing null does nothing.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    std::error_code error;
    // The log and shared-memory files are removed so that the later open of the patched copy reads
    // only the copy's own pages.
    for (const char* suffix : {"-wal", "-shm"})
        fs::remove(copy.string() + suffix, error);
}

// The defaults stand for a header that gave nothing: the fallback page size and no free pages, so
// every page is tried.
struct Layout {
    int pageSize = kFallbackPageSize;
    std::set<std::uint32_t> freePages;
};

// The page size and the free pages as the header gives them; a header that is no SQLite header
// gives neither.
Layout layoutOf(const PageFile& file, std::int64_t pageCount) {
    Layout layout;
    std::string header = file.read(0, 100);
    if (header.size() < 100 || header.compare(0, kMagic.size(), kMagic) != 0)
        return layout;
    const auto* bytes = reinterpret_cast<const unsigned char*>(header.data());
    // The two bytes at offset 16 give the page size, where 1 stands for 65536. Only powers of two
    // from 512 to 65536 are kept: 4096 passes, while 3000 fails and leaves the fallback.
    std::uint32_t size = bigEndian(bytes + 16, 2);
    if (size == 1)
        size = 65536;
    if (size >= 512 && size <= 65536 && (size & (size - 1)) == 0)
        layout.pageSize = static_cast<int>(size);
    // The chain of free-list trunks, each naming the free pages it holds; a loop or a page past
    // the end ends the walk.
    std::uint32_t trunk = bigEndian(bytes + 32, 4);
    // insert(...).second is false for a trunk already seen, which stops a looping chain. Because
    // trunks past pageCount also end the walk, the first call with an estimated count can stop
    // early.
    while (trunk > 1 && trunk <= pageCount && layout.freePages.insert(trunk).second) {
        std::string page = file.read(std::int64_t(trunk - 1) * layout.pageSize, layout.pageSize);
        if (page.size() < 8)
            break;
        const auto* p = reinterpret_cast<const unsigned char*>(page.data());
        std::uint32_t count = bigEndian(p + 4, 4);
        // count comes from the damaged page, so the loop is also bounded by the page's bytes; a
        // 4096-byte page yields at most (4096-8)/4 = 1022 entries.
        for (std::uint32_t i = 0; i < count && 8 + 4 * (i + 1) <= page.size(); ++i)
            layout.freePages.insert(bigEndian(p + 8 + 4 * i, 4));
        trunk = bigEndian(p, 4);
    }
    return layout;
}

// A first page of our own making: a header for this page size and a schema naming a one-page
// table and an index whose root pages are set page by page.
std::string ownFirstPage(const fs::path& scratch, int pageSize, std::int64_t pageCount) {
    // SQLite itself builds a small database in the scratch folder, so the first page is well
    // formed for this page size.
    fs::path schemaFile = scratch / "schema.sqlite3";
    sqlite3* raw = nullptr;
    sqlite3_open_v2(schemaFile.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database db(raw, sqlite3_close_v2);
    std::string columns;
    // For kColumns 16 this gives c0,c1,…,c15, wide enough for every field that RowReader is
    // promised.
    for (int c = 0; c < PageSalvage::kColumns; ++c)
        columns += (c ? ",c" : "c") + std::to_string(c);
    // page_size comes before the first CREATE because it only takes effect on an empty database.
    std::string sql = "PRAGMA page_size=" + std::to_string(pageSize) + "; CREATE TABLE leaf(" +
                      columns + "); CREATE TABLE host(k); CREATE INDEX keys ON host(k);";
    if (!db || sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return {};
    // Closed before the file is read, so the finished page is on disk.
    db.reset();
    PageFile file(schemaFile);
    std::string page = file.read(0, static_cast<std::size_t>(pageSize));
    if (page.size() != static_cast<std::size_t>(pageSize))
        return {};
    // Every page of the copy counts: its size is taken from here, not from the file.
    for (int i = 0; i < 4; ++i)
        page[28 + i] = static_cast<char>(static_cast<std::uint32_t>(pageCount) >> (24 - 8 * i));
    return page;
}

// Keeps one connection on the patched copy. For each page it rewrites the root page of either the
// leaf table or the keys index, then scans that table or index, so SQLite decodes the chosen page
// as if it were a whole b-tree.
class Reader {
  public:
    Reader(sqlite3* db, const PageSalvage::RowReader& onRow, const PageSalvage::KeyReader& onKey)
        : db_(db), onRow_(onRow), onKey_(onKey) {}

    // Reads the page as the root of the named table or index; true when it gave anything.
    bool readPage(std::uint32_t page, unsigned char kind) {
        bool rows = kind == kTableLeaf;
        // Index pages are passed over when no KeyReader was given, so they do not count as read.
        if (!rows && !onKey_)
            return false;
        if (!pointAt(rows ? "leaf" : "keys", page))
            return false;
        bool gave = false;
        // INDEXED BY forces the scan through the keys index, whose root is the page just set,
        // rather than through the host table.
        Statement read(db_, rows ? selectRows() : "SELECT k FROM host INDEXED BY keys");
        while (read.statement && sqlite3_step(read.statement) == SQLITE_ROW) {
            gave = true;
            if (rows) {
                onRow_(read.statement);
            } else if (sqlite3_column_type(read.statement, 0) == SQLITE_TEXT) {
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read.statement, 0));
                onKey_(std::string(
                    text, static_cast<std::size_t>(sqlite3_column_bytes(read.statement, 0))));
            }
        }
        return gave;
    }

  private:
    static std::string selectRows() {
        std::string sql = "SELECT ";
        for (int c = 0; c < PageSalvage::kColumns; ++c)
            sql += (c ? ",c" : "c") + std::to_string(c);
        return sql + " FROM leaf";
    }

    // writable_schema permits editing sqlite_schema. RESET turns it off again and makes the
    // connection reload the schema, so the next statement sees the new root page.
    bool pointAt(const char* name, std::uint32_t page) {
        std::string sql =
            "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET rootpage=" + std::to_string(page) +
            " WHERE name='" + name + "'; PRAGMA writable_schema=RESET;";
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    sqlite3* db_;
    // References to read's arguments: a Reader must not outlive the call that made it.
    const PageSalvage::RowReader& onRow_;
    const PageSalvage::KeyReader& onKey_;
};

}  // namespace

PageSalvage::Outcome PageSalvage::read(const fs::path& damaged, const RowReader& onRow,
                                       const KeyReader& onKey) {
    Outcome outcome;
    // A non-empty message from storeFilesProblem is returned as it is, before any copy is made.
    if (std::string problem = storeFilesProblem(damaged); !problem.empty()) {
        outcome.problem = problem;
        return outcome;
    }
    ScratchFolder scratch;
    fs::path copy = scratch.path() / "damaged.sqlite3";
    std::error_code error;
    // An empty scratch path means mkdtemp failed.
    if (scratch.path().empty() || !copyFile(damaged, copy)) {
        outcome.problem = "no room for a scratch copy of " + damaged.string();
        return outcome;
    }
    // The log is used only when it exists and copies; otherwise the main file is read alone.
    if (fs::exists(damaged.string() + "-wal", error) &&
        copyFile(damaged.string() + "-wal", copy.string() + "-wal")) {
        applyLog(copy);
    }
    PageFile file(copy);
    // The first pass assumes 4096-byte pages only to learn the real size. The second redoes the
    // free-list walk with the right count; e.g. a 1 MiB file with 8192-byte pages has 128 pages,
    // not 256.
    Layout layout = layoutOf(file, file.size() / kFallbackPageSize);
    std::int64_t pageCount = file.isOpen() ? file.size() / layout.pageSize : 0;
    layout = layoutOf(file, pageCount);
    std::string firstPage = ownFirstPage(scratch.path(), layout.pageSize, pageCount);
    // Page 1 is replaced, so at least two pages are needed for anything to remain.
    if (pageCount < 2 || firstPage.empty() || !file.write(0, firstPage)) {
        outcome.problem = "nothing in " + damaged.string() + " can be read";
        return outcome;
    }
    sqlite3* raw = nullptr;
    sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Database db(raw, sqlite3_close_v2);
    // Journal and sync are off because the copy is scratch, and the schema edits need no rollback
    // or durability.
    if (!db || sqlite3_exec(db.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr,
                            nullptr, nullptr) != SQLITE_OK) {
        // A null handle means SQLite could not allocate one; otherwise errmsg gives the reason.
        outcome.problem = db ? sqlite3_errmsg(db.get()) : "out of memory";
        return outcome;
    }
    Reader reader(db.get(), onRow, onKey);
    // Page 1 is ours, so the scan starts at page 2.
    for (std::uint32_t page = 2; page <= pageCount; ++page) {
        if (layout.freePages.count(page))
            continue;
        // Only the kind byte is read; an empty read means the file ended, which stops the scan.
        std::string kind = file.read(std::int64_t(page - 1) * layout.pageSize, 1);
        if (kind.empty())
            break;
        auto type = static_cast<unsigned char>(kind[0]);
        if (type != kTableLeaf && type != kIndexLeaf && type != kIndexInterior)
            continue;
        // A page SQLite rejects gives no rows, and the loop moves on to the next page.
        if (reader.readPage(page, type))
            ++outcome.pagesRead;
    }
    return outcome;
}

}  // namespace foundation
