#include "Tallowmark/model/TextSearch.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextContains, CaseSensitiveWithCanonicalEquivalence) {
    struct Case {
        std::string haystack, needle;
        bool contained;
    };
    const Case cases[] = {
        {"Hello", "Hell", true},
        {"Hello", "hello", false},
        {"Hello", "", false},
        {"", "a", false},
        {"Caf\xC3\xA9 au lait", "Cafe\xCC\x81", true},         // composed text, decomposed needle
        {"Cafe\xCC\x81 au lait", "Caf\xC3\xA9", true},         // decomposed text, composed needle
        {"Caf\xC3\xA9", "Cafe", false},                        // "e" is not a character of "é"
        {"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", "한", true},  // Hangul jamo against a syllable
        {"a\xCC\xA3\xCC\x82 x", "a\xCC\x82\xCC\xA3", true},    // marks in another canonical order
        {"买牛奶 😀 today", "牛奶 😀", true},
        {"Tag_Book", "Book", true},
        {"Tag_Book", "Tag_Bookshelf", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tallowmark::textContains(c.haystack, c.needle), c.contained)
            << c.haystack << " / " << c.needle;
    }
}

TEST(PerceivedLength, CountsUserPerceivedCharacters) {
    EXPECT_EQ(tallowmark::perceivedLength("Tag"), 3u);
    EXPECT_EQ(tallowmark::perceivedLength("12"), 2u);
    EXPECT_EQ(tallowmark::perceivedLength("e\xCC\x81"), 1u);
    EXPECT_EQ(tallowmark::perceivedLength("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"),
              1u);  // thumbs up, skin tone
    EXPECT_EQ(tallowmark::perceivedLength("中文字"), 3u);
}

}  // namespace
