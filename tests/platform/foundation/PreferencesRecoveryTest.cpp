// A store SQLite reports as damaged is moved aside as it was, and what SQLite can still read of
// it (values, array elements before and after the damaged page, value files) is in the fresh
// store before anything else is written to it; the move is told once.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/JsonArraySlices.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/Preferences.hpp"
#include "support/ScratchFolder.hpp"

namespace fs = std::filesystem;
using foundation::Preferences;

namespace {

class PreferencesRecoveryTest : public testsupport::ScratchFolder {
  protected:
    fs::path file;
    void SetUp() override {
        ScratchFolder::SetUp();
        file = folder / "preferences.sqlite3";
    }

    static std::string element(int n) {
        return "\"element " + std::to_string(n) + " " + std::string(300, 'e') + "\"";
    }

    // Garbage over the page of the file that holds `marker`.
    void damagePageHolding(const std::string& marker) {
        std::string bytes = foundation::paths::readFile(file).value();
        std::size_t at = bytes.find(marker);
        ASSERT_NE(at, std::string::npos);
        std::size_t page = at / 4096 * 4096;
        bytes.replace(page, 4096, std::string(4096, 'x'));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
};

TEST_F(PreferencesRecoveryTest, WhatCanStillBeReadOfADamagedStoreIsInTheFreshOne) {
    const std::string big(300 * 1024, 'b');  // a value in a file of its own
    {
        Preferences prefs(file);
        prefs.setString("text", "kept");
        prefs.setInteger("number", 42);
        prefs.setData("big", big);
        std::vector<std::string> elements;
        for (int n = 0; n < 2000; ++n)
            elements.push_back(element(n));
        prefs.setData("list", foundation::joinJsonArray(elements));
        prefs.keepAsElementsLater("list");
        ASSERT_TRUE(prefs.flush());
    }
    damagePageHolding("element 1000 ");
    const std::string damaged = foundation::paths::readFile(file).value();

    testing::internal::CaptureStderr();
    Preferences prefs(file);
    testing::internal::GetCapturedStderr();
    auto recovery = prefs.takeRecovery();
    ASSERT_TRUE(recovery);
    EXPECT_FALSE(recovery->complete);
    EXPECT_EQ(foundation::paths::readFile(recovery->keptAs), damaged);  // as it was
    EXPECT_FALSE(prefs.takeRecovery());                                 // told once

    EXPECT_EQ(prefs.string("text"), "kept");
    EXPECT_EQ(prefs.integer("number"), 42);
    EXPECT_EQ(prefs.data("big"), big);
    auto list = prefs.data("list");
    ASSERT_TRUE(list);
    auto slices = foundation::jsonArraySlices(*list);
    ASSERT_TRUE(slices);
    // Rows on both sides of the damaged page, in their order; only that page's are gone.
    EXPECT_GT(slices->size(), 1900u);
    EXPECT_LT(slices->size(), 2000u);
    EXPECT_EQ(slices->front(), element(0));
    EXPECT_EQ(slices->back(), element(1999));
    EXPECT_EQ(list->find("element 1000 "), std::string::npos);
    EXPECT_EQ(recovery->values, slices->size() + 4);

    // The fresh store takes changes as any other.
    prefs.insertElementLater("list", 0, "\"new\"");
    ASSERT_TRUE(prefs.flush());
    const std::string changed = prefs.data("list").value_or("");
    EXPECT_EQ(foundation::jsonArraySlices(changed).value().front(), "\"new\"");
}

TEST_F(PreferencesRecoveryTest, AStoreThatIsNoDatabaseAtAllStartsEmptyAndSaysWhereItWent) {
    { std::ofstream(file, std::ios::binary) << std::string(8192, 'x'); }
    testing::internal::CaptureStderr();
    Preferences prefs(file);
    testing::internal::GetCapturedStderr();
    auto recovery = prefs.takeRecovery();
    ASSERT_TRUE(recovery);
    EXPECT_EQ(recovery->values, 0u);
    EXPECT_EQ(foundation::paths::readFile(recovery->keptAs), std::string(8192, 'x'));
    EXPECT_FALSE(prefs.string("anything"));
}

}  // namespace
