/*
 * Checks that UTF-8 repair turns each ill-formed part into one three-byte replacement sequence and
 * keeps valid text byte for byte, an embedded NUL included. It also checks that the validity test
 * agrees with whether repair changed anything, and that the in-place form reports a change.
 */
#include "platform/foundation/Utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, RepairsIllFormedSequencesAndKeepsValidText) {
    struct Case {
        std::string in;
        std::string out;
    };
    // r is the sequence that each ill-formed piece is replaced with.
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain ascii text longer than eight", "plain ascii text longer than eight"},
        {"中文 ✓ 😀", "中文 ✓ 😀"},
        {"bad\xFFname.mp3", "bad" + r + "name.mp3"},
        {"\xC3", r},      // cut short at the end
        {"\xE4\xB8", r},  // one maximal subpart, one replacement
        {"\xE4\xB8x", r + "x"},
        {"\xED\xA0\x80", r + r + r},          // a surrogate is never valid
        {"\xC0\xAF", r + r},                  // overlong "/"
        {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
        {std::string("nul\0kept", 8), std::string("nul\0kept", 8)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(foundation::repairUtf8(c.in), c.out) << c.in;
        // Text is valid exactly when repairing it leaves it unchanged.
        EXPECT_EQ(foundation::isValidUtf8(c.in), c.in == c.out) << c.in;
        EXPECT_TRUE(foundation::isValidUtf8(foundation::repairUtf8(c.in)));
    }
}

TEST(Utf8, InPlaceRepairReportsWhetherItChangedTheText) {
    std::string good = "fine";
    std::string bad = "a\x80z";
    EXPECT_FALSE(foundation::repairUtf8InPlace(good));
    EXPECT_TRUE(foundation::repairUtf8InPlace(bad));
    EXPECT_EQ(bad, "a\xEF\xBF\xBDz");
}

}  // namespace
