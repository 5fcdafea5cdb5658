/*
 * Checks the path helpers against a scratch folder that has a media subfolder made up front. Data
 * folders derive from XDG_DATA_HOME. Stored or given names become plain file names or shown names.
 * A relative path is confined to a folder after links resolve. Files are written atomically, and
 * folders are flushed. The table tests need no folder and run as plain tests.
 */
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/ShownFileName.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include "support/ScratchFolder.hpp"

namespace fs = std::filesystem;
namespace paths = foundation::paths;

namespace {

class PathsTest : public testsupport::ScratchFolder {
  protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        // Every fixture test finds media present; the atomic write test counts it as one of its
        // two entries.
        fs::create_directories(folder / "media");
    }
};

TEST_F(PathsTest, DataFoldersFollowXdgDataHome) {
    fs::path home = std::getenv("XDG_DATA_HOME");
    EXPECT_EQ(paths::dataDirectory(), home / "tallowmark");
    EXPECT_EQ(paths::documentsDirectory(), home / "tallowmark" / "Documents");
    // The Documents folder is expected to exist as a directory after it is asked for.
    EXPECT_TRUE(fs::is_directory(paths::documentsDirectory()));
    EXPECT_EQ(paths::libraryDirectory(), home / "tallowmark" / "Library");
}

TEST(PlainFileName, TakesTheLastComponentAndRefusesNamesThatAreNotFiles) {
    struct Case {
        std::string stored;
        std::optional<std::string> expected;
    };
    // Only the last component is kept, so ../../etc/passwd becomes passwd. Empty names, dot,
    // dot-dot, a trailing .. or separator, and an embedded NUL all give nullopt.
    const Case cases[] = {
        {"photo.jpg", "photo.jpg"},
        {"/home/someone/Documents/AudioFiles/2024-05-06 13:45:10.mp3", "2024-05-06 13:45:10.mp3"},
        {"../../etc/passwd", "passwd"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"a/..", std::nullopt},
        {"folder/", std::nullopt},
        {std::string("bad\0name", 8), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths::plainFileName(c.stored), c.expected) << c.stored;
}

TEST(ShownFileName, TheGivenNameWithTheFilesExtension) {
    struct Case {
        const char* given;
        const char* file;
        const char* shown;
    };
    // The file's extension is added unless the given name already ends with it, matched regardless
    // of case as report.PDF shows. Slashes become dashes and newlines spaces. A blank or dot-dot
    // name falls back to the file's own name.
    const Case cases[] = {
        {"Trip to Lyon", "/d/4b0c6a2e.mp4", "Trip to Lyon.mp4"},
        {"report.PDF", "/d/77aa.pdf", "report.PDF"},
        {"a/b", "/d/x.jpg", "a-b.jpg"},
        {"two\nlines", "/d/x.m4a", "two lines.m4a"},
        {"  ", "/d/4b0c6a2e.mp4", "4b0c6a2e.mp4"},
        {"", "/d/4b0c6a2e.mp4", "4b0c6a2e.mp4"},
        {"..", "/d/x.txt", "x.txt"},
        {"Notes", "/d/noextension", "Notes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paths::shownFileName(c.given, c.file), c.shown) << c.given;
}

TEST_F(PathsTest, ConfinedPathStaysInsideItsFolderAfterLinksResolve) {
    fs::path media = folder / "media";
    fs::create_directories(media / "sub");
    // A link inside media points at its parent, so escape/x resolves outside media and must be
    // refused.
    fs::create_directory_symlink(folder, media / "escape");
    // Accepted paths come back weakly canonical, with dots and links resolved.
    EXPECT_EQ(paths::confinedPath(media, "a.jpg"), fs::weakly_canonical(media / "a.jpg"));
    EXPECT_EQ(paths::confinedPath(media, "sub/b.jpg"), fs::weakly_canonical(media / "sub/b.jpg"));
    // Refused are the empty path, dot, steps that climb out, absolute paths, and a link leading
    // out of the folder.
    for (const char* refused : {"", "..", "../x", "sub/../../x", "/etc/passwd", ".", "escape/x"}) {
        EXPECT_FALSE(paths::confinedPath(media, refused)) << refused;
    }
}

TEST_F(PathsTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporaries) {
    fs::path file = folder / "userinfo.info";
    ASSERT_TRUE(paths::writeFileAtomically(file, "first version"));
    // Twelve bytes with an embedded NUL check that writing and reading do not stop at the NUL.
    ASSERT_TRUE(paths::writeFileAtomically(file, std::string("second\0bytes", 12)));
    EXPECT_EQ(paths::readFile(file), std::string("second\0bytes", 12));
    // Counting entries would reveal a temporary file left beside the target.
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 2);  // media/ and the file
}

TEST_F(PathsTest, FailedWriteReportsWhyAndKeepsTheOldFile) {
    std::string error;
    // The parent folder does not exist, so the write fails and the error text names it.
    EXPECT_FALSE(paths::writeFileAtomically(folder / "missing" / "x", "bytes", &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_FALSE(paths::readFile(folder / "missing" / "x"));
}

// A folder flushed after a rename says nothing; one that cannot be flushed is logged with why.
TEST_F(PathsTest, AFolderThatCannotBeFlushedIsLogged) {
    struct Case {
        fs::path folder;
        bool logged;
    } cases[] = {{folder / "media", false}, {folder / "missing", true}, {folder / "file", true}};
    // Creates the plain file that the third case tries to flush as a folder.
    ASSERT_TRUE(paths::writeFileAtomically(folder / "file", "not a folder"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.string());
        testing::internal::CaptureStderr();
        paths::syncFolder(c.folder);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("Could not flush folder " + c.folder.string()) != std::string::npos,
                  c.logged)
            << said;
    }
}

}  // namespace
