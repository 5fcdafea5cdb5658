// How array rows sit on disk: elements of a few kilobytes take little more room than their bytes;
// a store of the earlier layout is read and moved into the compact table with every byte kept;
// a bulk removal deletes the chosen rows alone, in one transaction; and a value file that a
// committed change replaced goes at the next start even when its removal failed at the time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/JsonArraySlices.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/foundation/StartGate.hpp"
#include "support/ScratchFolder.hpp"

namespace fs = std::filesystem;
using foundation::Preferences;

namespace {

class PreferencesRowsLayoutTest : public testsupport::ScratchFolder {
  protected:
    fs::path file;
    void SetUp() override {
        ScratchFolder::SetUp();
        file = folder / "preferences.sqlite3";
    }

    static std::string element(int n, std::size_t size) {
        std::string text = "\"element " + std::to_string(n) + " ";
        while (text.size() + 1 < size)
            text.push_back(static_cast<char>('a' + (text.size() * 7 + n) % 26));
        return text + "\"";
    }

    static std::string array(int count, std::size_t size) {
        std::vector<std::string> elements;
        for (int n = 0; n < count; ++n)
            elements.push_back(element(n, size));
        return foundation::joinJsonArray(elements);
    }

    std::string sqlOne(const char* sql) const {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        std::string out;
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return out;
    }

    // Row id by element bytes: which rows a change wrote.
    std::map<std::string, std::string> rowsByBytes() const {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT CAST(bytes AS TEXT), rowid || ':' || position FROM elements",
                           -1, &statement, nullptr);
        std::map<std::string, std::string> out;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            out[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return out;
    }
};

TEST_F(PreferencesRowsLayoutTest, RowsOfAFewKilobytesTakeLittleMoreThanTheirBytes) {
    for (std::size_t size : {300u, 1200u, 3000u}) {
        SCOPED_TRACE(size);
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string value = array(3000, size);
        {
            Preferences prefs(file);
            prefs.setData("list", value);
            prefs.keepAsElementsLater("list");
            for (int n = 0; n < 200; ++n)  // adds at the front, as new memos are
                prefs.insertElementLater("list", 0, element(-n, size));
            ASSERT_TRUE(prefs.flush());
        }
        auto stored = static_cast<double>(fs::file_size(file));
        EXPECT_LT(stored, 1.5 * static_cast<double>(value.size())) << stored;
    }
}

// The earlier layout: rows ordered by (key, position) alone, written as the earlier program did.
TEST_F(PreferencesRowsLayoutTest, AStoreOfTheEarlierLayoutIsMovedIntoTheCompactTable) {
    std::vector<std::string> elements;
    for (int n = 0; n < 500; ++n)
        elements.push_back(element(n, 1500));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA journal_mode=WAL;"
                               "CREATE TABLE preferences(key TEXT PRIMARY KEY NOT NULL,"
                               " kind INTEGER NOT NULL, value);"
                               "CREATE TABLE elements(key TEXT NOT NULL, position INTEGER NOT "
                               "NULL, bytes BLOB NOT NULL, PRIMARY KEY(key, position)) WITHOUT "
                               "ROWID;"
                               "INSERT INTO preferences VALUES ('list', 16, NULL);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO elements VALUES ('list', ?1, ?2)", -1, &insert,
                           nullptr);
        for (std::size_t n = 0; n < elements.size(); ++n) {
            sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(n) << 32);
            sqlite3_bind_blob(insert, 2, elements[n].data(), static_cast<int>(elements[n].size()),
                              SQLITE_STATIC);
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    const std::string value = foundation::joinJsonArray(elements);
    const std::string earlierTable =
        sqlOne("SELECT sql FROM sqlite_schema WHERE name = 'elements'");
    {
        // The window's first frame comes first: until the start gate opens the rows are read
        // and changed where they are.
        foundation::StartGate::hold();
        Preferences prefs(file);
        EXPECT_EQ(prefs.data("list"), value);
        foundation::MainQueue::runPending();
        prefs.replaceElementLater("list", 1, element(1, 1500));
        ASSERT_TRUE(prefs.flush());
        EXPECT_EQ(sqlOne("SELECT sql FROM sqlite_schema WHERE name = 'elements'"), earlierTable);
        foundation::StartGate::open();
        ASSERT_TRUE(prefs.flush());
        EXPECT_EQ(prefs.data("list"), value);
    }
    EXPECT_EQ(sqlOne("SELECT sql FROM sqlite_schema WHERE name = 'elements'").find("WITHOUT"),
              std::string::npos);
    EXPECT_LT(static_cast<double>(fs::file_size(file)), 1.5 * static_cast<double>(value.size()));
    Preferences prefs(file);
    EXPECT_EQ(prefs.data("list"), value);
    prefs.removeElementLater("list", 0);
    prefs.insertElementLater("list", 499, "\"last\"");
    ASSERT_TRUE(prefs.flush());
    const std::string changed = prefs.data("list").value_or("");
    auto slices = foundation::jsonArraySlices(changed);
    ASSERT_TRUE(slices);
    ASSERT_EQ(slices->size(), 500u);
    EXPECT_EQ(slices->front(), element(1, 1500));
    EXPECT_EQ(slices->back(), "\"last\"");
}

TEST_F(PreferencesRowsLayoutTest, ABulkRemovalDeletesTheChosenRowsAloneInOneTransaction) {
    Preferences prefs(file);
    prefs.setData("list", array(1000, 100));
    prefs.keepAsElementsLater("list");
    ASSERT_TRUE(prefs.flush());
    auto before = rowsByBytes();
    std::vector<std::size_t> chosen{998, 3, 500, 10,
                                    11,  3, 5000};  // in any order, twice, past the end
    prefs.removeElementsLater("list", chosen);
    // Read before it is stored, it is already the collection without them.
    std::vector<std::string> expected;
    for (int n = 0; n < 1000; ++n) {
        if (n != 998 && n != 3 && n != 500 && n != 10 && n != 11)
            expected.push_back(element(n, 100));
    }
    EXPECT_EQ(prefs.data("list"), foundation::joinJsonArray(expected));
    ASSERT_TRUE(prefs.flush());
    EXPECT_EQ(prefs.data("list"), foundation::joinJsonArray(expected));
    // Every other row is the very row it was.
    auto after = rowsByBytes();
    ASSERT_EQ(after.size(), expected.size());
    for (const auto& [bytes, row] : after)
        EXPECT_EQ(before.at(bytes), row);
}

// Sets the immutable flag of a folder: nothing in it can be removed, not even by root, as if the
// program were killed before it removed anything.
class Immutable {
  public:
    explicit Immutable(const fs::path& folder) : fd_(::open(folder.c_str(), O_RDONLY)) {
        int flags = 0;
        set_ = fd_ >= 0 && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 &&
               (flags |= FS_IMMUTABLE_FL, ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0);
    }
    ~Immutable() {
        int flags = 0;
        if (set_ && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool set() const { return set_; }

  private:
    int fd_;
    bool set_ = false;
};

TEST_F(PreferencesRowsLayoutTest, AValueFileThatRowsReplacedGoesAtTheNextStart) {
    const std::string value = array(1000, 400);  // large enough for a file of its own
    { Preferences(file).setData("list", value); }
    const fs::path values = folder / "preferences.values";
    ASSERT_EQ(std::distance(fs::directory_iterator(values), {}), 1);
    {
        Immutable frozen(values);
        if (!frozen.set())
            GTEST_SKIP() << "this file system keeps no immutable flag";
        testing::internal::CaptureStderr();
        Preferences prefs(file);
        prefs.keepAsElementsLater("list");
        EXPECT_TRUE(prefs.flush());
        testing::internal::GetCapturedStderr();
    }
    ASSERT_EQ(std::distance(fs::directory_iterator(values), {}), 1);  // left by the failure
    // Once the store reopened is known to be sound (the first read waits for its check).
    Preferences reopened(file);
    EXPECT_EQ(reopened.data("list"), value);
    EXPECT_EQ(std::distance(fs::directory_iterator(values), {}), 0);
}

}  // namespace
