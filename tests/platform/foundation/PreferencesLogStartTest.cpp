// The first change after the store opens commits with one sync, as every later one does: once the
// integrity check found the store sound, its writer starts the write-ahead log (whose first commit
// also syncs the log's header and the folder that names it) before any change a user makes. Before
// the verdict nothing is written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/foundation/Preferences.hpp"
#include "support/ScratchFolder.hpp"

namespace fs = std::filesystem;
using foundation::Preferences;

namespace {

class PreferencesLogStartTest : public testsupport::ScratchFolder {
  protected:
    fs::path file;
    fs::path log;
    void SetUp() override {
        ScratchFolder::SetUp();
        file = folder / "preferences.sqlite3";
        log = folder / "preferences.sqlite3-wal";
    }

    std::uintmax_t logBytes() const {
        std::error_code error;
        std::uintmax_t size = fs::file_size(log, error);
        return error ? 0 : size;
    }
};

TEST_F(PreferencesLogStartTest, AStoreFoundSoundStartsItsLogBeforeTheFirstChange) {
    { Preferences(file).setString("kept", "1"); }  // closing the store removes its log
    ASSERT_EQ(logBytes(), 0u);
    Preferences prefs(file);
    ASSERT_TRUE(prefs.flush());
    EXPECT_EQ(logBytes(), 0u) << "written before the integrity check's verdict";
    EXPECT_EQ(prefs.string("kept"), "1");  // a read acts on the verdict
    ASSERT_TRUE(prefs.flush());
    EXPECT_GT(logBytes(), 0u);
    EXPECT_EQ(prefs.unsavedChanges(), 0u);
    prefs.setStringLater("next", "2");
    ASSERT_TRUE(prefs.flush());
    EXPECT_EQ(Preferences(file).string("next"), "2");
}

}  // namespace
