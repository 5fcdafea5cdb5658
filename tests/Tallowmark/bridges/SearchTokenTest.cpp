/*
 * Checks that a search token codes to and from a JSON object with exactly one string key, text,
 * and that tokens compare and hash by that text alone.
 */
#include "Tallowmark/bridges/SearchToken.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

using tallowmark::SearchToken;

TEST(SearchToken, CodedWithTheSingleKeyText) {
    SearchToken token{"Tag_Book"};
    EXPECT_EQ(token.encode(), R"({"text":"Tag_Book"})");
    EXPECT_EQ(SearchToken::decode(token.encode()), token);
    struct Case {
        const char* json;
        bool decodes;
    };
    // Extra keys, a non-string value, an empty object, an array or non-JSON text must all fail to
    // decode.
    const Case cases[] = {
        {R"({"text":"a"})", true}, {R"({"text":1})", false}, {R"({"text":"a","x":1})", false},
        {R"({})", false},          {R"(["a"])", false},      {"not json", false}};
    for (const Case& c : cases)
        EXPECT_EQ(SearchToken::decode(c.json).has_value(), c.decodes) << c.json;
}

TEST(SearchToken, EqualAndHashedByText) {
    std::unordered_set<SearchToken> set{{"a"}, {"a"}, {"b"}};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
