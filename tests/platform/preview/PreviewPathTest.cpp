/*
 * Checks preview::fileInFolder and preview::isOpenable against a scratch folder holding a plain
 * file, a link to a file outside, a link that climbs two levels up and, in one test, a named pipe.
 * fileInFolder must refuse each hostile name and give a reason, yet accept a plain name whether or
 * not its file exists yet. isOpenable must accept only the plain file, reached by a path without
 * links or "..".
 */
#include "platform/preview/PreviewPath.hpp"

#include <sys/stat.h>

#include "PreviewFixtures.hpp"
#include "support/ScratchFolder.hpp"

namespace {

namespace fs = std::filesystem;
using previewtest::writeBytes;

class PreviewPathTest : public testsupport::ScratchFolder {
  protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        memoFolder = folder / "Images" / "MEMO";
        fs::create_directories(memoFolder);
        outside = folder / "secret.txt";
        writeBytes(outside, "outside");
        writeBytes(memoFolder / "photo.jpg", "inside");
        fs::create_symlink(outside, memoFolder / "link-out.jpg");
        // From MEMO, "../.." resolves to the scratch folder itself, so "up" is a link that leads
        // out of the memo folder.
        fs::create_symlink("../..", memoFolder / "up");
    }
    fs::path memoFolder;
    fs::path outside;
};

TEST_F(PreviewPathTest, HostileNamesFromStoredDataAreRefused) {
    const char* hostile[] = {"",  ".", "..", "a/b", "../secret.txt", "/etc/passwd", "link-out.jpg",
                             "up"};
    for (const char* name : hostile) {
        std::string why;
        EXPECT_FALSE(preview::fileInFolder(memoFolder, name, &why)) << "'" << name << "'";
        EXPECT_FALSE(why.empty()) << name;
    }
    // The length 3 keeps the embedded NUL; built from a C string, the name would stop at "a".
    EXPECT_FALSE(preview::fileInFolder(memoFolder, std::string("a\0b", 3)));
    EXPECT_FALSE(preview::fileInFolder("", "photo.jpg")) << "an empty folder text";
}

TEST_F(PreviewPathTest, APlainNameInsideItsFolderIsAccepted) {
    auto found = preview::fileInFolder(memoFolder, "photo.jpg");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, memoFolder / "photo.jpg");
    EXPECT_TRUE(preview::fileInFolder(memoFolder, "not-yet-there.mov"))
        << "a missing file is for the opener to report";
}

TEST_F(PreviewPathTest, OnlyARegularFileThatIsNoLinkIsOpened) {
    ::mkfifo((memoFolder / "pipe").c_str(), 0600);
    struct Case {
        fs::path path;
        bool openable;
    } cases[] = {
        {memoFolder / "photo.jpg", true},
        {memoFolder / "link-out.jpg", false},
        {memoFolder / "up", false},
        {memoFolder / "pipe", false},
        {memoFolder, false},
        {memoFolder / "missing.jpg", false},
        {memoFolder / ".." / "MEMO" / "photo.jpg", false},
        {fs::path("Images/MEMO/photo.jpg"), false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(preview::isOpenable(c.path, &why), c.openable) << c.path << " " << why;
    }
}

}  // namespace
