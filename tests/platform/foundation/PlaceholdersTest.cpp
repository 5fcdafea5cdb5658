// Placeholders of localized texts are filled with their arguments as plain text.

#include "platform/foundation/Placeholders.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using foundation::fillPlaceholders;
using foundation::PlaceholderArgument;

namespace {

// A table row: name labels the case through PrintTo, while format and arguments go to
// fillPlaceholders and must give expected exactly.
struct FillCase {
    std::string name;
    std::string format;
    std::vector<PlaceholderArgument> arguments;
    std::string expected;
};

// Lets gtest show a failing row by its name instead of dumping its bytes.
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class Fill : public ::testing::TestWithParam<FillCase> {};

TEST_P(Fill, GivesTheExpectedText) {
    const auto& c = GetParam();
    EXPECT_EQ(fillPlaceholders(c.format, c.arguments), c.expected);
}

// Argument text is copied literally and never read again as a format, and %@ takes text or a
// number. Positional n$ forms reorder or repeat arguments, while sequential ones still start from
// the first. %03d with -7 gives -07 because the sign counts in the width. A huge width is capped,
// making the field 1024 characters. Unknown conversions and a lone % stay as written.
INSTANTIATE_TEST_SUITE_P(
    Table, Fill,
    ::testing::Values(
        FillCase{"text", "Delete %@?", {"Shopping"}, "Delete Shopping?"},
        FillCase{"empty_text", "Delete %@?", {""}, "Delete ?"},
        FillCase{"printf_directives_in_the_argument_stay",
                 "Delete %@?",
                 {"%n%s%s%x %d %@ %1$@ %%"},
                 "Delete %n%s%s%x %d %@ %1$@ %%?"},
        FillCase{"argument_is_not_read_twice", "%@ and %@", {"%@", "b"}, "%@ and b"},
        FillCase{"utf8_argument", "删除%@？", {"买牛奶 🥛"}, "删除买牛奶 🥛？"},
        FillCase{"embedded_nul", "[%@]", {std::string("a\0b", 3)}, std::string("[a\0b]", 5)},
        FillCase{
            "whole_numbers", "%d/%i/%u/%ld/%lld/%lu", {-3, 4, 5u, 6L, 7LL, 8UL}, "-3/4/5/6/7/8"},
        FillCase{"positional_reorders", "%2$@ of %1$d", {3, "page"}, "page of 3"},
        FillCase{"positional_repeats", "%1$@-%1$@", {"x"}, "x-x"},
        FillCase{"positional_and_sequential", "%2$@ %@ %@", {"a", "b"}, "b a b"},
        FillCase{"percent_sign", "100%% of %@", {"it"}, "100% of it"},
        FillCase{"decimal_precision", "%.2f MB", {3.14159}, "3.14 MB"},
        FillCase{"decimal_default_precision", "%f", {2}, "2.000000"},
        FillCase{"decimal_as_text", "%@", {2.5}, "2.5"},
        FillCase{"width_and_zero_padding",
                 "[%3d|%03d|%-4@|%4@]",
                 {7, -7, "ab", "ab"},
                 "[  7|-07|ab  |  ab]"},
        FillCase{"text_for_a_number_placeholder_is_inserted_as_is", "%d items", {"%n"}, "%n items"},
        FillCase{"unknown_conversions_stay_literal", "%n %x %q %", {"a"}, "%n %x %q %"},
        FillCase{"huge_width_is_bounded", "%99999999999d", {1}, std::string(1023, ' ') + "1"},
        FillCase{"extra_arguments_ignored", "plain", {"a", 1}, "plain"}));

// A missing argument leaves its spot empty and writes a line to stderr naming the placeholder as
// it appeared.
TEST(Placeholders, AMissingArgumentLeavesTheSpotEmptyAndIsLogged) {
    testing::internal::CaptureStderr();
    // No arguments are given, so neither %@ nor %2$@ can be filled.
    EXPECT_EQ(fillPlaceholders("Delete %@? %2$@", {}), "Delete ? ");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("%@"), std::string::npos);
    EXPECT_NE(log.find("%2$@"), std::string::npos);
}

class LocalizedPlaceholders : public ::testing::Test {
  protected:
    // The tables live under XDG_DATA_HOME in a folder that TearDown removes again.
    fs::path folder = fs::path(std::getenv("XDG_DATA_HOME")) / "placeholder-tables";
    void SetUp() override {
        fs::create_directories(folder);
        // en maps each key to itself, while zh-Hans reorders the arguments with positional
        // placeholders.
        std::ofstream(folder / "en.json") << R"({"Delete %@?":"Delete %@?","%d of %@":"%d of %@"})";
        std::ofstream(folder / "zh-Hans.json")
            << R"({"Delete %@?":"删除“%@”？","%d of %@":"%2$@的第%1$d个"})";
        // From here on, localized reads its translation tables from this folder.
        foundation::setTableFolderForTests(folder.string());
    }
    void TearDown() override {
        // An empty folder name ends the table override, and the language is then reset before the
        // folder goes.
        foundation::setTableFolderForTests("");
        foundation::setLanguageForTests(foundation::currentLanguage());
        fs::remove_all(folder);
    }
};

TEST_F(LocalizedPlaceholders, FillsTheTranslationOfTheKey) {
    foundation::setLanguageForTests("zh-Hans");
    // The argument %s%n lands as plain text inside the translated quotes.
    EXPECT_EQ(foundation::localized("Delete %@?", {"%s%n"}), "删除“%s%n”？");
    // The translation %2$@的第%1$d个 puts the second argument first.
    EXPECT_EQ(foundation::localized("%d of %@", {2, "列表"}), "列表的第2个");
    foundation::setLanguageForTests("en");
    EXPECT_EQ(foundation::localized("%d of %@", {2, "list"}), "2 of list");
    // A key missing from the table is filled using the key itself as the format.
    EXPECT_EQ(foundation::localized("Not in the table %@", {"x"}), "Not in the table x");
}

}  // namespace
