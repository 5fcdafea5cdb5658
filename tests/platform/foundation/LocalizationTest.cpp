/*
 * Tests foundation::localized. It looks a key up in the JSON table for the current language, in a
 * folder set for tests, and gives the key back when the table, the key or a string value is
 * missing. The fixture writes en and zh-Hans tables under XDG_DATA_HOME before each test.
 * Afterwards it removes them, clears the folder override and resets the language.
 */
#include "platform/foundation/Localization.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class LocalizationTest : public ::testing::Test {
  protected:
    fs::path folder = fs::path(std::getenv("XDG_DATA_HOME")) / "l10n-tables";
    void SetUp() override {
        fs::create_directories(folder);
        std::ofstream(folder / "en.json") << R"({"Cancel":"Cancel","Delete %@?":"Delete %@?",)"
                                             R"("Todo":"To-do","count":3})";
        std::ofstream(folder / "zh-Hans.json") << R"({"Cancel":"取消","Todo":"待办"})";
        foundation::setTableFolderForTests(folder.string());
    }
    void TearDown() override {
        foundation::setTableFolderForTests("");
        foundation::setLanguageForTests(foundation::currentLanguage());
        fs::remove_all(folder);
    }
};

TEST_F(LocalizationTest, LooksKeysUpInTheChosenLanguage) {
    foundation::setLanguageForTests("en");
    EXPECT_EQ(foundation::localized("Todo"), "To-do");
    EXPECT_EQ(foundation::localized("Delete %@?"), "Delete %@?");
    foundation::setLanguageForTests("zh-Hans");
    EXPECT_EQ(foundation::localized("Cancel"), "取消");
    EXPECT_EQ(foundation::localized("Todo"), "待办");
}

TEST_F(LocalizationTest, MissingKeysNonTextValuesAndMissingTablesGiveTheKey) {
    foundation::setLanguageForTests("zh-Hans");
    EXPECT_EQ(foundation::localized("Delete %@?"), "Delete %@?");
    foundation::setLanguageForTests("en");
    // count holds a number, not a string, so the key itself comes back.
    EXPECT_EQ(foundation::localized("count"), "count");
    foundation::setLanguageForTests("fr");
    testing::internal::CaptureStderr();
    EXPECT_EQ(foundation::localized("Cancel"), "Cancel");
    // A missing table is logged with its language name.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("fr"), std::string::npos);
}

}  // namespace
