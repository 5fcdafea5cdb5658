#include "platform/cloud/SafePath.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/CloudPump.hpp"

namespace fs = std::filesystem;

namespace {

TEST(PlainRelativePath, AcceptsOnlyPlainComponents) {
    struct Case {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"userinfo.info", true},
        {"Images/ABC/photo.jpg", true},
        {"AudioFiles/2024-05-06 13:45:10.mp3", true},
        {"..hidden.jpg", true},
        {"", false},
        {"/etc/passwd", false},
        {"../outside.jpg", false},
        {"Images/../../outside.jpg", false},
        {"Images/./photo.jpg", false},
        {"Images//photo.jpg", false},
        {"Images/", false},
        {".", false},
        {"..", false},
        {std::string("bad\0name", 8), false},
    };
    for (const auto& c : cases) {
        auto result = cloud::plainRelativePath(c.text);
        EXPECT_EQ(result.has_value(), c.accepted) << c.text;
        if (result) {
            EXPECT_EQ(result->generic_string(), c.text);
        }
    }
}

TEST(IsWithin, ComparesWholeComponents) {
    EXPECT_TRUE(cloud::isWithin("/a/b", "/a/b"));
    EXPECT_TRUE(cloud::isWithin("/a/b", "/a/b/c.jpg"));
    EXPECT_TRUE(cloud::isWithin("/a/b/", "/a/b/c.jpg"));
    EXPECT_FALSE(cloud::isWithin("/a/b", "/a/bc/d.jpg"));
    EXPECT_FALSE(cloud::isWithin("/a/b", "/a"));
}

class ConfinedFile : public testsupport::ScratchFolder {
  protected:
    fs::path inside() { return scratch / "inside"; }
    fs::path outside() { return scratch / "outside"; }
    void SetUp() override {
        ScratchFolder::SetUp();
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
    fs::create_directory_symlink(outside(), inside() / "Images");
    EXPECT_FALSE(cloud::confinedFile(inside(), "Images/photo.jpg", false));
    EXPECT_FALSE(cloud::confinedFile(inside(), "Images/ID/photo.jpg", true));
    EXPECT_TRUE(fs::is_empty(outside())) << "no folder may be made through the link";
}

TEST_F(ConfinedFile, AcceptsLinksThatStayInside) {
    fs::create_directories(inside() / "real");
    fs::create_directory_symlink(inside() / "real", inside() / "alias");
    EXPECT_EQ(cloud::confinedFile(inside(), "alias/photo.jpg", false), inside() / "real/photo.jpg");
}

TEST_F(ConfinedFile, RefusesPathsThatAreNotPlain) {
    EXPECT_FALSE(cloud::confinedFile(inside(), "../outside/photo.jpg", true));
    EXPECT_FALSE(cloud::confinedFile(inside(), "/etc/passwd", true));
    EXPECT_FALSE(cloud::confinedFile(inside(), "", true));
}

}  // namespace
