/*
 * Tests three path checks in cloud. plainRelativePath accepts a relative path only when every part
 * is a plain name; otherwise it reports one reason. isWithin compares folder prefixes part by
 * part. confinedFile resolves a relative path under a folder, optionally creating missing folders,
 * and refuses any location that resolves outside it. The ConfinedFile fixture makes sibling inside
 * and outside folders, so each test can check that nothing was resolved or created across that
 * boundary.
 */
#include "platform/cloud/SafePath.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/CloudPump.hpp"

namespace fs = std::filesystem;

namespace {

// Each refusal says why: a name with a control character is refused for that, not as a path that
// leaves its folder.
TEST(PlainRelativePath, AcceptsOnlyPlainComponentsAndSaysWhyNot) {
    // Reasons are compared as whole strings, so any change of wording in plainRelativePath fails
    // every case that uses it.
    const std::string control = "it has a control character";
    const std::string dots = "it has an empty, \".\" or \"..\" part";
    struct Case {
        std::string text;
        std::string why;  // empty: accepted
    };
    // Names that begin with two dots, and non-ASCII names, are accepted. A trailing slash counts
    // as an empty last part and gets the dots reason. The last case has a control character after
    // a .. part and still expects the control reason, so that check is made before the dots check.
    const Case cases[] = {
        {"userinfo.info", ""},
        {"Images/ABC/photo.jpg", ""},
        {"AudioFiles/2024-05-06 13:45:10.mp3", ""},
        {"..hidden.jpg", ""},
        {"Images/caf\xC3\xA9/\xE2\x80\x8Fphoto.jpg", ""},  // é, and a right-to-left mark
        {"", "it is empty"},
        {"/etc/passwd", "it is not relative"},
        {"../outside.jpg", dots},
        {"Images/../../outside.jpg", dots},
        {"Images/./photo.jpg", dots},
        {"Images//photo.jpg", dots},
        {"Images/", dots},
        {".", dots},
        {"..", dots},
        {std::string("bad\0name", 8), control},
        {"Images/ID/a\x1B[2Jb.jpg", control},
        {"Images/line\nbreak/photo.jpg", control},
        {"tab\there.jpg", control},
        {"Images/\x7F/photo.jpg", control},
        {"next\xC2\x85line.jpg", control},
        {"../\x1B.jpg", control},
    };
    for (const auto& c : cases) {
        std::string why;
        auto result = cloud::plainRelativePath(c.text, &why);
        EXPECT_EQ(result.has_value(), c.why.empty()) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
        if (result) {
            // An accepted path must come back unchanged, so nothing is normalised on acceptance.
            EXPECT_EQ(result->generic_string(), c.text);
        }
    }
}

TEST(IsWithin, ComparesWholeComponents) {
    EXPECT_TRUE(cloud::isWithin("/a/b", "/a/b"));
    EXPECT_TRUE(cloud::isWithin("/a/b", "/a/b/c.jpg"));
    EXPECT_TRUE(cloud::isWithin("/a/b/", "/a/b/c.jpg"));
    // /a/bc is not inside /a/b even though the text /a/b is a prefix of it, because parts are
    // compared whole.
    EXPECT_FALSE(cloud::isWithin("/a/b", "/a/bc/d.jpg"));
    EXPECT_FALSE(cloud::isWithin("/a/b", "/a"));
}

class ConfinedFile : public testsupport::CloudScratchFolder {
  protected:
    fs::path inside() { return scratch / "inside"; }
    fs::path outside() { return scratch / "outside"; }
    void SetUp() override {
        CloudScratchFolder::SetUp();
        fs::create_directories(inside());
        fs::create_directories(outside());
    }
};

TEST_F(ConfinedFile, CreatesMissingFoldersInside) {
    auto path = cloud::confinedFile(inside(), "Images/ID/photo.jpg", true);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, inside() / "Images/ID/photo.jpg");
    EXPECT_TRUE(fs::is_directory(inside() / "Images/ID"));
}

TEST_F(ConfinedFile, WithoutCreatingAMissingFolderGivesNothing) {
    EXPECT_FALSE(cloud::confinedFile(inside(), "Images/ID/photo.jpg", false));
    EXPECT_FALSE(fs::exists(inside() / "Images"));
}

TEST_F(ConfinedFile, RefusesFoldersThatLinkOut) {
    // The link makes Images resolve to the outside folder, so both the lookup and the folder
    // creation must stop there.
    fs::create_directory_symlink(outside(), inside() / "Images");
    EXPECT_FALSE(cloud::confinedFile(inside(), "Images/photo.jpg", false));
    EXPECT_FALSE(cloud::confinedFile(inside(), "Images/ID/photo.jpg", true));
    EXPECT_TRUE(fs::is_empty(outside())) << "no folder may be made through the link";
}

TEST_F(ConfinedFile, AcceptsLinksThatStayInside) {
    fs::create_directories(inside() / "real");
    fs::create_directory_symlink(inside() / "real", inside() / "alias");
    // The result is the resolved location under real, not the alias path, so callers get the path
    // after links are followed.
    EXPECT_EQ(cloud::confinedFile(inside(), "alias/photo.jpg", false), inside() / "real/photo.jpg");
}

TEST_F(ConfinedFile, RefusesPathsThatAreNotPlainAndSaysWhy) {
    struct Case {
        std::string relative;
        std::string why;
    };
    const Case cases[] = {
        {"../outside/photo.jpg", "it has an empty, \".\" or \"..\" part"},
        {"/etc/passwd", "it is not relative"},
        {"", "it is empty"},
        {"Images/a\x1B[2Jb/photo.jpg", "it has a control character"},
        {"Images/ID/line\nbreak.jpg", "it has a control character"},
    };
    for (const auto& c : cases) {
        // Each refusal is tried with and without folder creation, so no folder may be created
        // before the path has been checked.
        for (bool createFolders : {true, false}) {
            testing::internal::CaptureStderr();
            EXPECT_FALSE(cloud::confinedFile(inside(), c.relative, createFolders)) << c.relative;
            const std::string log = testing::internal::GetCapturedStderr();
            // The reason must follow a colon and end the log line, and the generic
            // leaves-its-folder message must not appear.
            EXPECT_NE(log.find(": " + c.why + "\n"), std::string::npos) << log;
            EXPECT_EQ(log.find("leaves its folder"), std::string::npos) << log;
        }
    }
    EXPECT_TRUE(fs::is_empty(inside())) << "no folder is made for a refused path";
    EXPECT_TRUE(fs::is_empty(outside()));
}

}  // namespace
