/*
 * Tests that escapedForTerminal, logInfo and logError turn control bytes, invalid UTF-8 and some
 * Unicode characters in user text into visible escapes, while ordinary multi-byte text is left as
 * it is. logError writes a program prefix, then the what and the why joined by a colon and a
 * space.
 */
#include "platform/foundation/Log.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string loggedError(const std::string& what, const std::string& why) {
    testing::internal::CaptureStderr();
    foundation::logError(what, why);
    return testing::internal::GetCapturedStderr();
}

std::string loggedInfo(const std::string& message) {
    testing::internal::CaptureStderr();
    foundation::logInfo(message);
    return testing::internal::GetCapturedStderr();
}

TEST(Log, UserTextCannotDriveTheTerminal) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain memo, 中文 and 😀 and café", "plain memo, 中文 and 😀 and café"},
        {"\x1B]0;owned\x07title", "\\x1B]0;owned\\x07title"},
        {"red \x1B[31mtext\x1B[0m", "red \\x1B[31mtext\\x1B[0m"},
        {"two\nlines\r\ttab", "two\\nlines\\r\\ttab"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7F", "del\\x7F"},
        {"csi \xC2\x9B"
         "2J",
         "csi \\u009B2J"},
        {"lone \x9B"
         "2J and \xFF",
         "lone \\x9B2J and \\xFF"},
        {"abc\xE2\x80\xAEtxt.exe", "abc\\u202Etxt.exe"},
        {"cut \xE4\xB8", "cut \\xE4\\xB8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(foundation::escapedForTerminal(c.text), c.shown);
        EXPECT_EQ(loggedInfo(c.text), c.shown + "\n");
        EXPECT_EQ(loggedError("Saved \"" + c.text + "\"", c.text),
                  "tallowmark: Saved \"" + c.shown + "\": " + c.shown + "\n");
    }
}

}  // namespace
