/*
 * Checks that cloud::Listing::list walks a Documents folder inside the scratch folder and returns
 * only regular files, each with a relative path and a full path, sorted by relative path. The
 * fixture creates files with put and reads the names back with listed. The cases cover nesting,
 * symbolic links, a named pipe, names starting with a dot, names with control characters (which
 * are logged to standard error), and a folder that does not exist.
 */
#include "platform/cloud/Listing.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/CloudPump.hpp"

namespace fs = std::filesystem;

namespace {

class Listing : public testsupport::CloudScratchFolder {
  protected:
    fs::path documents() { return scratch / "Documents"; }
    // Creates any missing parent folders first, so a nested path such as Images/B/b.jpg takes one
    // call; the default content is a single byte.
    void put(const fs::path& relative, const std::string& bytes = "x") {
        fs::create_directories((documents() / relative).parent_path());
        std::ofstream(documents() / relative) << bytes;
    }
    // Besides collecting the names, checks that each full path equals the folder joined with its
    // relative path.
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (const auto& file : cloud::Listing::list(documents())) {
            names.push_back(file.relativePath);
            EXPECT_EQ(file.path, documents() / file.relativePath);
        }
        return names;
    }
};

TEST_F(Listing, ListsRegularFilesInPathOrder) {
    put("userinfo.info");
    put("Images/B/b.jpg");
    put("Images/A/a.jpg");
    put("AudioFiles/2024-05-06 13:45:10.mp3");
    // The expected order is the byte order of the relative paths: AudioFiles before Images before
    // userinfo, and Images/A before Images/B, whatever order the files were made in.
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"AudioFiles/2024-05-06 13:45:10.mp3", "Images/A/a.jpg",
                                        "Images/B/b.jpg", "userinfo.info"}));
}

TEST_F(Listing, SkipsLinksSpecialFilesAndHiddenNames) {
    put("Images/A/a.jpg");
    fs::create_directories(scratch / "outside/deep");
    std::ofstream(scratch / "outside/deep/secret.txt") << "secret";
    fs::create_directory_symlink(scratch / "outside", documents() / "Images/escape");
    fs::create_symlink(scratch / "outside/deep/secret.txt", documents() / "secret.jpg");
    ASSERT_EQ(::mkfifo((documents() / "pipe.jpg").c_str(), 0644), 0);
    put(".stversions/old.jpg");
    put("Images/A/.tallowmark-abc123");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Images/A/a.jpg"}));
}

TEST_F(Listing, SkipsNamesWithAControlCharacterAndSaysSo) {
    put("Images/A/a.jpg");
    put("Images/A/b\x1B[2J.jpg");
    put("Images/line\nbreak/c.jpg");
    testing::internal::CaptureStderr();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Images/A/a.jpg"}));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("b\\x1B[2J.jpg: it has a control character"), std::string::npos) << log;
    EXPECT_NE(log.find("line\\nbreak/c.jpg: it has a control character"), std::string::npos) << log;
}

TEST_F(Listing, MissingFolderListsNothing) {
    EXPECT_TRUE(cloud::Listing::list(scratch / "absent").empty());
}

}  // namespace
