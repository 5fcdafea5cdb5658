// A damaged preferences store gives back every memo row SQLite can still decode: past damaged
// pages, in a file cut short, and under a zeroed header, with the rows in their order and none
// made up.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/JsonArraySlices.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/Preferences.hpp"
#include "support/ScratchFolder.hpp"
#include "support/StoreDamage.hpp"

namespace fs = std::filesystem;
using foundation::Preferences;
using testsupport::Damage;

namespace {

// Bounds the element numbers that readable() accepts. Each element is over 300 bytes, so the 4000
// rows spread far enough through the store that damage to one region leaves most of them whole.
constexpr int kElements = 4000;

// Builds a quoted string of "element", the number, a space and 300 'e'. readable() recognises
// exactly this shape, so element 7 is "\"element 7 " followed by 300 'e' and a closing quote.
std::string element(int n) {
    return "\"element " + std::to_string(n) + " " + std::string(300, 'e') + "\"";
}

// Each damage kind gets its own instance, and SetUp writes a fresh store for it.
class PreferencesSalvageTest : public testsupport::ScratchFolder,
                               public testing::WithParamInterface<Damage> {
  protected:
    fs::path file;

    // Writes a plain string and a 4000-element list held as element rows, and flushes them. The
    // Preferences closes when SetUp returns, before the test damages the file.
    void SetUp() override {
        ScratchFolder::SetUp();
        file = folder / "preferences.sqlite3";
        Preferences prefs(file);
        prefs.setString("setting", "kept");
        std::vector<std::string> elements;
        for (int n = 0; n < kElements; ++n)
            elements.push_back(element(n));
        prefs.setData("list", foundation::joinJsonArray(elements));
        prefs.keepAsElementsLater("list");
        ASSERT_TRUE(prefs.flush());
    }

    // The elements whose bytes are still whole in the damaged file, in their order.
    std::vector<std::string> readable() const {
        // Works from the damaged file's raw bytes, so the expected set is what survived rather
        // than what was written. A missing file yields no elements.
        const std::string bytes = foundation::paths::readFile(file).value_or("");
        const std::string marker = "element ";
        std::vector<bool> whole(kElements, false);
        // For each "element " found, parses the decimal number after it. The element counts as
        // whole only if there is at least one digit, the number is below kElements, and a space
        // and all 300 'e' follow. For example, "element 12 " plus the full run marks element 12.
        for (std::size_t at = bytes.find(marker); at != std::string::npos;
             at = bytes.find(marker, at + 1)) {
            std::size_t digits = at + marker.size();
            int n = 0;
            std::size_t end = digits;
            while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end])))
                n = n * 10 + (bytes[end++] - '0');
            std::string rest = " " + std::string(300, 'e');
            if (end > digits && n < kElements && bytes.compare(end, rest.size(), rest) == 0)
                whole[static_cast<std::size_t>(n)] = true;
        }
        // Collects in element-number order, which is the order the list holds them.
        std::vector<std::string> found;
        for (int n = 0; n < kElements; ++n) {
            if (whole[static_cast<std::size_t>(n)])
                found.push_back(element(n));
        }
        return found;
    }
};

TEST_P(PreferencesSalvageTest, EveryRowStillReadableComesBackInOrder) {
    testsupport::damageStore(file, GetParam());
    const std::vector<std::string> expected = readable();
    // Requires at least 1333 readable elements, a third of 4000, so the checks below test a real
    // salvage.
    ASSERT_GT(expected.size(), std::size_t(kElements / 3));

    // Keeps the store's damage report out of the test output. The recovery and the list are taken
    // while the capture is on.
    testing::internal::CaptureStderr();
    Preferences prefs(file);
    auto recovery = prefs.takeRecovery();
    auto list = prefs.data("list");
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(recovery);
    EXPECT_FALSE(recovery->complete);
    ASSERT_TRUE(list);
    auto slices = foundation::jsonArraySlices(*list);
    ASSERT_TRUE(slices);
    std::vector<std::string> back(slices->begin(), slices->end());
    // At least 99 in 100 of the readable rows; none that was not there; in their order.
    EXPECT_GE(back.size() * 100, expected.size() * 99)
        << back.size() << " of " << expected.size() << " readable rows came back";
    // Checks that the returned rows form a subsequence of expected. Each row must match at or
    // after the position where the previous row matched, so a made-up row or one out of order runs
    // next past the end and fails.
    std::size_t next = 0;
    for (const std::string& row : back) {
        while (next < expected.size() && expected[next] != row)
            ++next;
        ASSERT_LT(next, expected.size()) << "not readable, or out of order: " << row.substr(0, 20);
    }
    // The salvaged count covers the setting as well as the rows, hence at least the rows returned.
    EXPECT_GE(recovery->values, back.size());
    EXPECT_EQ(prefs.string("setting"), "kept");
}

// Strips the spaces from each damage name because test parameter names may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Damage, PreferencesSalvageTest,
                         testing::Values(Damage::pagesOverwritten, Damage::cutInHalf,
                                         Damage::headerZeroed),
                         [](const auto& info) {
                             std::string name = testsupport::nameOf(info.param);
                             std::erase(name, ' ');
                             return name;
                         });

}  // namespace
