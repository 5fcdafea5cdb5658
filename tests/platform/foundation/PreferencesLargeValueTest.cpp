/*
 * Checks that values of a few hundred kilobytes are kept as files in a "preferences.values" folder
 * beside the database, one file per key, and read back with the kind they were set with. The
 * fixture names the database and that folder, and valueFiles lists the folder. The tests cover
 * replacing a value, a store that still holds a large value inside its database, and shrinking or
 * removing a value. They also cover files left without a committed row, a value file that has gone
 * missing, and a database too damaged to open.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/Paths.hpp"
#include "platform/foundation/Preferences.hpp"
#include "support/ScratchFolder.hpp"

namespace fs = std::filesystem;
using foundation::Preferences;

namespace {

// Fills deterministic, non-uniform bytes so that a swapped or cut file shows as a mismatch. With
// seed 1, bytes 0, 1 and 2 are 1, 132 and 12 (263 % 251). Seeds 1 and 9 differ by 8 modulo 251, so
// every byte differs between them. Some bytes are zero.
std::string patterned(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed)) % 251);
    return bytes;
}

class PreferencesLargeValueTest : public testsupport::ScratchFolder {
  protected:
    fs::path file;
    fs::path values;
    void SetUp() override {
        ScratchFolder::SetUp();
        file = folder / "preferences.sqlite3";
        values = folder / "preferences.values";
    }

    std::vector<std::string> valueFiles() const {
        std::vector<std::string> names;
        std::error_code error;
        // The error_code overload leaves the list empty, instead of throwing, while the folder
        // does not exist yet.
        for (auto& entry : fs::directory_iterator(values, error))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(PreferencesLargeValueTest, LargeValuesLiveInOneFileAndKeepTheirKind) {
    std::string data = patterned(300 * 1024, 1);
    std::string text(400 * 1024, 'y');
    {
        Preferences prefs(file);
        prefs.setData("88888-88888", patterned(300 * 1024, 9));
        prefs.setData("88888-88888", data);
        prefs.setString("long text", text);
        EXPECT_EQ(prefs.data("88888-88888"), data);
        // One file holds the data value and one holds the 400 KiB text; the seed-9 value set first
        // has left no file behind.
        EXPECT_EQ(valueFiles().size(), 2u);  // the replaced generation is gone
    }
    Preferences prefs(file);
    EXPECT_EQ(prefs.data("88888-88888"), data);
    // A value set as data is not handed out by string(), while data() does hand out a value set as
    // a string.
    EXPECT_FALSE(prefs.string("88888-88888"));
    EXPECT_EQ(prefs.string("long text"), text);
    EXPECT_EQ(prefs.data("long text"), text);
}

// Stores written before values moved to files keep them inside the database.
TEST_F(PreferencesLargeValueTest, LargeValuesKeptInsideAnOlderStoreStillRead) {
    { Preferences(file).setString("k", "small"); }
    std::string inside = patterned(300 * 1024, 10);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // Kind 0 with the bytes in the value column rebuilds the layout an older store used;
    // SQLITE_STATIC holds because inside outlives the step.
    sqlite3_prepare_v2(db, "UPDATE preferences SET kind = 0, value = ?1 WHERE key = 'k'", -1,
                       &statement, nullptr);
    sqlite3_bind_blob64(statement, 1, inside.data(), inside.size(), SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    sqlite3_close(db);

    Preferences prefs(file);
    EXPECT_EQ(prefs.data("k"), inside);
    // Reading such a value does not move it out; only the next set writes it to a file.
    EXPECT_TRUE(valueFiles().empty());
    prefs.setData("k", inside + "!");
    EXPECT_EQ(valueFiles().size(), 1u);
    EXPECT_EQ(prefs.data("k"), inside + "!");
}

TEST_F(PreferencesLargeValueTest, SmallerValueOrRemovalDropsTheFile) {
    Preferences prefs(file);
    prefs.setData("a", patterned(256 * 1024, 2));
    prefs.setData("b", patterned(256 * 1024, 3));
    ASSERT_EQ(valueFiles().size(), 2u);
    prefs.setData("a", "small");
    prefs.remove("b");
    EXPECT_TRUE(valueFiles().empty());
    EXPECT_EQ(prefs.data("a"), "small");
    EXPECT_FALSE(prefs.data("b"));
}

// A crash after the new file is written (or half written) but before its row is committed leaves
// files the row does not name: the old value stays readable, the next set clears the torn file
// away and keeps the finished one (it may be the only copy of a value whose row was lost).
TEST_F(PreferencesLargeValueTest, FilesWrittenWithoutTheirRowAreIgnoredThenKeptOrCleared) {
    std::string old = patterned(300 * 1024, 4);
    { Preferences(file).setData("88888-88888", old); }
    auto names = valueFiles();
    ASSERT_EQ(names.size(), 1u);
    // The prefix runs up to and including the first dot; the file named with sixteen f's after it
    // has no row naming it.
    std::string prefix = names[0].substr(0, names[0].find('.') + 1);
    std::string newer = prefix + "ffffffffffffffff";
    ASSERT_TRUE(foundation::paths::writeFileAtomically(values / newer, patterned(300 * 1024, 5)));
    { std::ofstream(values / ("." + newer + ".Ab12Cd"), std::ios::binary) << "torn"; }

    Preferences prefs(file);
    EXPECT_EQ(prefs.data("88888-88888"), old);
    std::string next = patterned(300 * 1024, 6);
    prefs.setData("88888-88888", next);
    EXPECT_EQ(prefs.data("88888-88888"), next);
    names = valueFiles();
    // What remains is the file the committed row names and the finished file written without a
    // row; the torn hidden file is gone.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(std::find(names.begin(), names.end(), newer), names.end());
    EXPECT_EQ(foundation::paths::readFile(values / newer), patterned(300 * 1024, 5));
    EXPECT_EQ(Preferences(file).data("88888-88888"), next);
}

TEST_F(PreferencesLargeValueTest, MissingFileIsReportedAsNoValue) {
    Preferences prefs(file);
    prefs.setData("k", patterned(300 * 1024, 7));
    // at(0) throws if the set wrote no file, which makes the test fail there.
    fs::remove(values / valueFiles().at(0));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(prefs.data("k"));
    // The report on stderr names the key in quotes.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("\"k\""), std::string::npos);
}

TEST_F(PreferencesLargeValueTest, UnreadableStoreTakesItsFilesAside) {
    { Preferences(file).setData("k", patterned(300 * 1024, 8)); }
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(8192, 'x'); }
    fs::remove(file.string() + "-wal");
    fs::remove(file.string() + "-shm");
    testing::internal::CaptureStderr();
    Preferences prefs(file);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(prefs.data("k"));
    prefs.setData("k", patterned(300 * 1024, 9));
    int aside = 0;
    for (auto& entry : fs::directory_iterator(folder)) {
        auto name = entry.path().filename().string();
        // A values folder set aside has a name starting with this prefix. Only the seed-8 file
        // should be inside it, while the seed-9 value goes into a fresh folder.
        if (name.starts_with("preferences.values.unreadable-"))
            aside += static_cast<int>(std::distance(fs::directory_iterator(entry.path()), {}));
    }
    EXPECT_EQ(aside, 1);
}

}  // namespace
