/*
 * Checks Helper's two folders and its file-name cleaning. rootPath is the documents folder, and
 * audioSavePath is documents/AudioFiles, created when it is asked for. Their setters do not change
 * what the getters return. validFileName turns any text into one path component of at most 255
 * bytes and never cuts inside a UTF-8 character.
 */
#include "Tallowmark/audio/Helper.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/foundation/Paths.hpp"

namespace fs = std::filesystem;
using tallowmark::Helper;

TEST(HelperTest, RootPathIsTheDocumentsFolder) {
    EXPECT_EQ(Helper::shared().rootPath(), foundation::paths::documentsDirectory().string());
}

TEST(HelperTest, AudioSavePathIsCreatedUnderTheDocumentsFolder) {
    auto expected = foundation::paths::documentsDirectory() / "AudioFiles";
    // Removed first so the call itself must create the folder.
    fs::remove_all(expected);
    EXPECT_EQ(Helper::shared().audioSavePath(), expected.string());
    EXPECT_TRUE(fs::is_directory(expected));
}

TEST(HelperTest, StoredPathsAreNeverReadBack) {
    auto& helper = Helper::shared();
    auto before = helper.audioSavePath();
    helper.setAudioSavePath("/somewhere/else");
    helper.setRootPath("/elsewhere");
    EXPECT_EQ(helper.audioSavePath(), before);
    EXPECT_EQ(helper.rootPath(), foundation::paths::documentsDirectory().string());
}

struct NameCase {
    std::string input;
    std::string expected;
};

class ValidFileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ValidFileNameTest, GivesOneSafePathComponent) {
    EXPECT_EQ(Helper::validFileName(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ValidFileNameTest,
    testing::Values(NameCase{"a/b\\c:d", "a-b-c:d"},
                    NameCase{"2024/05/06 13:45:10.mp3", "2024-05-06 13:45:10.mp3"},
                    NameCase{std::string("a\0b", 3), "a-b"}, NameCase{"", "-"}, NameCase{".", "-"},
                    NameCase{"..", "-"}, NameCase{"../..", "..-.."},
                    NameCase{std::string(300, 'x'), std::string(255, 'x')}));

TEST(HelperTest, ValidFileNameCutsAtAWholeCharacterWithin255Bytes) {
    std::string name;
    for (int i = 0; i < 100; ++i)
        name += "\xE5\xBD\x95";  // a three-byte character
    auto cut = Helper::validFileName(name);
    EXPECT_EQ(cut.size(), 255u);
    // 100 × 3 = 300 bytes; 255 bytes is exactly 85 whole characters, so the cut falls on a
    // boundary.
    EXPECT_EQ(cut, name.substr(0, 255));

    // The leading "a" shifts every character boundary by one byte.
    auto shifted = Helper::validFileName("a" + name);
    EXPECT_EQ(shifted.size(), 253u);  // 1 + 84 whole characters; the 85th would pass 255
    EXPECT_EQ(shifted, ("a" + name).substr(0, 253));
}
