/*
 * Checks how AudioHelper builds, creates and guards its folders under the documents directory,
 * using the shared helper. SetUp deletes the four folders the tests can create, so each test
 * starts with none of them. imagePath creates Images/<name> and returns it, or returns empty text
 * for a name that is not one plain component, for a link leading out of Images, and when a folder
 * cannot be made. The other cases cover the folder, file, mp3 and library paths, and how
 * audioFilePath picks a cached copy or the recording itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/audio/Helper.hpp"
#include "platform/foundation/Paths.hpp"

namespace fs = std::filesystem;
using tallowmark::AudioHelper;
using tallowmark::Helper;

namespace {

class AudioHelperPathsTest : public testing::Test {
  protected:
    void SetUp() override {
        documents = foundation::paths::documentsDirectory();
        for (const char* folder : {"Images", "Files", "Folders", "AudioFiles"}) {
            fs::remove_all(documents / folder);
        }
    }

    fs::path documents;
    // The shared instance carries state across tests; only the folders are reset.
    AudioHelper& helper = AudioHelper::shared();
};

}  // namespace

TEST_F(AudioHelperPathsTest, ImagePathCreatesImagesAndTheMemoFolderTogether) {
    const std::string id = "0F8E5B4A-1C2D-4E3F-8A9B-0C1D2E3F4A5B";
    EXPECT_EQ(helper.imagePath(id), (documents / "Images" / id).string());
    EXPECT_TRUE(fs::is_directory(documents / "Images" / id));
    EXPECT_EQ(helper.imagePath("zip"), (documents / "Images" / "zip").string());
}

TEST_F(AudioHelperPathsTest, ImagePathRefusesNamesThatAreNotOnePlainComponent) {
    for (const std::string& name :
         std::vector<std::string>{"", ".", "..", "../Files", "a/b", std::string("a\0b", 3)}) {
        EXPECT_EQ(helper.imagePath(name), "") << "name: " << name;
    }
    // No refused name created anything, not even through "../Files".
    EXPECT_FALSE(fs::exists(documents / "Files"));
    EXPECT_FALSE(fs::exists(documents / "Images" / "a"));
}

TEST_F(AudioHelperPathsTest, ImagePathRefusesALinkLeadingOutOfImages) {
    fs::create_directories(documents / "Images");
    auto outside = documents.parent_path() / "outside";
    fs::create_directories(outside);
    // A single plain component that is a link leading outside Images is still refused.
    fs::create_directory_symlink(outside, documents / "Images" / "escape");
    EXPECT_EQ(helper.imagePath("escape"), "");
}

TEST_F(AudioHelperPathsTest, AFileStandingAtTheFolderPathCountsAsPresent) {
    // folderPath accepts a plain file at the path and returns it as is.
    std::ofstream(documents / "Folders") << "not a folder";
    EXPECT_EQ(helper.folderPath(), (documents / "Folders").string());
}

TEST_F(AudioHelperPathsTest, FolderCreationFailureGivesEmptyText) {
    // A file where Images should be makes creating Images/memo fail, which gives empty text.
    std::ofstream(documents / "Images") << "a file where the folder should be";
    EXPECT_EQ(helper.imagePath("memo"), "");
}

TEST_F(AudioHelperPathsTest, FilePathIsCreatedAndSettingItChangesNothing) {
    EXPECT_EQ(helper.filePath(), (documents / "Files").string());
    EXPECT_TRUE(fs::is_directory(documents / "Files"));
    // The setter has no effect; the getter still gives documents/Files.
    helper.setFilePath("/tmp/elsewhere");
    EXPECT_EQ(helper.filePath(), (documents / "Files").string());
}

TEST_F(AudioHelperPathsTest, Mp3PathEqualsAudioSavePath) {
    EXPECT_EQ(helper.mp3Path(), Helper::shared().audioSavePath());
    EXPECT_TRUE(fs::is_directory(helper.mp3Path()));
    EXPECT_EQ(helper.rootPath(), documents.string());
}

TEST_F(AudioHelperPathsTest, LibraryPathAppendsCachesAsText) {
    EXPECT_EQ(helper.libraryPath(), foundation::paths::libraryDirectory().string() + "/Caches");
}

TEST_F(AudioHelperPathsTest, AudioFilePathCopiesIntoTheCacheOrFallsBackToTheRecording) {
    auto recording = fs::path(Helper::shared().audioSavePath()) / "2024-05-06 13:45:10.mp3";
    std::ofstream(recording) << "frames";
    // Only the last component of a stored path is used.
    auto stored = "/var/mobile/old/AudioFiles/2024-05-06 13:45:10.mp3";

    EXPECT_EQ(helper.audioFilePath(stored), recording.string());  // no cache folder yet

    fs::create_directories(helper.libraryPath());
    auto cached = fs::path(helper.libraryPath()) / recording.filename();
    // Once the cache folder exists, the recording is copied into it and the copy's path is
    // returned.
    EXPECT_EQ(helper.audioFilePath(stored), cached.string());
    EXPECT_TRUE(fs::exists(cached));
    // A name with no usable last component gives empty text.
    EXPECT_EQ(helper.audioFilePath(".."), "");
}
