/*
 * Tests making, parsing, printing and ordering identifiers. Made identifiers carry the version 4
 * and variant digits and print in upper case. Parsing takes only the 36-character hyphenated form,
 * in either case. Comparison orders identifiers as their upper-case text sorts. A forked child
 * makes a different identifier from its parent's next one.
 */
#include "platform/foundation/Uuid.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using foundation::Uuid;

namespace {

TEST(Uuid, MadeUuidsAreRandomVersion4AndWrittenUpperCase) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string text = Uuid::make().uuidString();
        ASSERT_EQ(text.size(), 36u);
        // Index 14 is the version digit, the first of the third group; index 19 starts the fourth
        // group, and its first digit must be 8, 9, A or B for the variant.
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Uuid, ParsesEitherCaseAndWritesUpperCase) {
    auto lower = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    auto upper = Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    ASSERT_TRUE(lower && upper);
    EXPECT_EQ(*lower, *upper);
    EXPECT_EQ(lower->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    auto made = Uuid::make();
    // Round trip: the text of a made identifier parses back to an equal identifier.
    EXPECT_EQ(Uuid::parse(made.uuidString()), made);
}

TEST(Uuid, RefusesAnythingButTheCanonicalForm) {
    for (const char* text :
         {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
          "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0",
          "E621E1F8-C36C-495A-93FC_0C247A3E6E5F", "E621E1F-8C36C-495A-93FC-0C247A3E6E5F",
          "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", " E621E1F8-C36C-495A-93FC-0C247A3E6E5"}) {
        // Each of these is refused: no hyphens, braces, one digit short or long, a wrong
        // separator, a misplaced hyphen, a non-hex digit, a leading space.
        EXPECT_FALSE(Uuid::parse(text)) << text;
    }
}

// Pairs that differ where a comparison of whole words could go wrong: the first and the last byte,
// both sides of the middle, and bytes with and without their top bit.
TEST(Uuid, OrdersAsItsText) {
    const std::vector<std::pair<const char*, const char*>> pairs = {
        {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000001"},
        {"01FFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "FF000000-0000-0000-0000-000000000000"},
        {"00000000-0000-007F-FFFF-FFFFFFFFFFFF", "00000000-0000-0080-0000-000000000000"},
        {"00000000-0000-00FF-0000-000000000000", "00000000-0000-0100-0000-000000000000"},
        {"00000000-0000-0000-7FFF-FFFFFFFFFFFF", "00000000-0000-0000-8000-000000000000"},
        {"12345678-9ABC-DEF0-1234-56789ABCDEF0", "12345678-9ABC-DEF0-1234-56789ABCDEF1"},
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
    };
    std::vector<Uuid> all;
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(std::string(first) + " " + second);
        auto a = Uuid::parse(first);
        auto b = Uuid::parse(second);
        ASSERT_TRUE(a && b);
        // The expected order is plain text comparison; the texts are fixed width and upper case,
        // so this is the order of the hex digits.
        auto byText = std::string_view(first) <=> std::string_view(second);
        EXPECT_EQ(*a <=> *b, byText);
        // 0 <=> byText flips the ordering, so the reversed comparison must give the mirror result.
        EXPECT_EQ(*b <=> *a, 0 <=> byText);
        EXPECT_EQ(*a == *b, byText == 0);
        all.push_back(*a);
        all.push_back(*b);
    }
    for (int i = 0; i < 200; ++i)
        all.push_back(Uuid::make());
    std::vector<std::string> texts;
    for (const Uuid& id : all)
        texts.push_back(id.uuidString());
    // Sorting the identifiers and their texts separately must line them up index by index, which
    // also covers 200 random values.
    std::sort(all.begin(), all.end());
    std::sort(texts.begin(), texts.end());
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].uuidString(), texts[i]) << "at " << i;
}

}  // namespace

// A forked process must not repeat the identifiers its parent goes on to make.
TEST(Uuid, ForkedProcessMakesOtherIdentifiersThanItsParent) {
    (void)foundation::Uuid::make();  // the parent's generator exists before the fork
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child makes one identifier, writes its 36 characters and leaves with _exit, so no test
    // teardown or atexit handlers run in it.
    if (child == 0) {
        auto text = foundation::Uuid::make().uuidString();
        _exit(write(pipeEnds[1], text.data(), text.size()) == 36 ? 0 : 1);
    }
    // Closing the parent's write end lets read see end of file if the child dies without writing.
    close(pipeEnds[1]);
    char childText[36];
    std::size_t got = 0;
    while (got < sizeof childText) {
        ssize_t n = read(pipeEnds[0], childText + got, sizeof childText - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, sizeof childText);
    // A generator state copied unchanged by fork would make these two equal.
    EXPECT_NE(std::string(childText, got), foundation::Uuid::make().uuidString());
}
