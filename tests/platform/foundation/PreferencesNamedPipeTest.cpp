// A named pipe where the store, one of its companions or one of its value files should be is
// never opened (SQLite, or a read, would wait on it for ever): the store says why it cannot be
// used and keeps values in memory, or the value reads as unreadable, and the pipe stays as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/foundation/Preferences.hpp"
#include "support/BoundedChild.hpp"
#include "support/ScratchFolder.hpp"

namespace fs = std::filesystem;
using foundation::Preferences;

namespace {

constexpr unsigned kSecondsBound = 20;

class PreferencesNamedPipeTest : public testsupport::ScratchFolder {
  protected:
    fs::path file;
    void SetUp() override {
        ScratchFolder::SetUp();
        file = folder / "preferences.sqlite3";
    }

    static bool isPipe(const fs::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    }
};

TEST_F(PreferencesNamedPipeTest, APipeInPlaceOfTheStoreOrItsLogIsNeverOpened) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        SCOPED_TRACE(std::string("pipe at preferences.sqlite3") + suffix);
        if (*suffix) {
            Preferences prefs(file);
            prefs.setString("setting", "kept");
            ASSERT_TRUE(prefs.flush());
        }
        const fs::path pipe = file.string() + suffix;
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        auto end = testsupport::runBounded(
            [&] {
                testing::internal::CaptureStderr();
                Preferences prefs(file);
                auto problem = prefs.openProblem();
                prefs.setString("after", "in memory");
                bool kept = prefs.string("after") == "in memory";
                testing::internal::GetCapturedStderr();
                if (!problem || problem->find("named pipe") == std::string::npos)
                    return 2;
                return kept ? 0 : 3;
            },
            kSecondsBound);
        EXPECT_EQ(end.exitCode, 0) << end.describe();
        EXPECT_TRUE(isPipe(pipe));  // left as it was, not moved aside
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
}

TEST_F(PreferencesNamedPipeTest, APipeInPlaceOfAValueFileReadsAsUnreadable) {
    {
        Preferences prefs(file);
        prefs.setData("big", std::string(300 * 1024, 'b'));  // a value in a file of its own
        ASSERT_TRUE(prefs.flush());
    }
    fs::path valueFile;
    for (const auto& entry : fs::directory_iterator(folder / "preferences.values"))
        valueFile = entry.path();
    ASSERT_FALSE(valueFile.empty());
    fs::remove(valueFile);
    ASSERT_EQ(::mkfifo(valueFile.c_str(), 0600), 0);
    auto end = testsupport::runBounded(
        [&] {
            testing::internal::CaptureStderr();
            Preferences prefs(file);
            std::string problem;
            auto value = prefs.data("big", problem);
            testing::internal::GetCapturedStderr();
            return !value && !problem.empty() ? 0 : 2;
        },
        kSecondsBound);
    EXPECT_EQ(end.exitCode, 0) << end.describe();
    EXPECT_TRUE(isPipe(valueFile));
}

}  // namespace
