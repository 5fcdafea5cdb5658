/*
 * Tests jsonArraySlices and joinJsonArray. jsonArraySlices splits one JSON array into the text of
 * each top-level element; it tracks nesting and strings, so commas and brackets inside them do not
 * split. joinJsonArray puts slices back between brackets, separated by commas. Anything that is
 * not exactly one well-formed array yields nothing.
 */
#include "platform/foundation/JsonArraySlices.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using foundation::joinJsonArray;
using foundation::jsonArraySlices;

namespace {

TEST(JsonArraySlices, SplitsTopLevelElementsWhateverTheyHold) {
    struct Case {
        std::string text;
        std::vector<std::string> elements;
    };
    // Slices lose the whitespace around them but keep any whitespace inside, as the [ [] ] case
    // shows.
    const Case cases[] = {
        {"[]", {}},
        {" [ ] ", {}},
        {"[1]", {"1"}},
        {"[{\"a\":[1,2],\"b\":{\"c\":\"]\"}},\"x\"]",
         {"{\"a\":[1,2],\"b\":{\"c\":\"]\"}}", "\"x\""}},
        {"[\"quote \\\" and , and ] and \\\\\",2]", {"\"quote \\\" and , and ] and \\\\\"", "2"}},
        {"[ {\"t\":\"写作 😀\"} ,\n [ [] ] ,null ]", {"{\"t\":\"写作 😀\"}", "[ [] ]", "null"}},
    };
    for (const auto& c : cases) {
        auto slices = jsonArraySlices(c.text);
        ASSERT_TRUE(slices) << c.text;
        EXPECT_EQ(std::vector<std::string>(slices->begin(), slices->end()), c.elements) << c.text;
    }
}

TEST(JsonArraySlices, RefusesWhatIsNotOneArray) {
    for (const char* text : {"", "{}", "\"[1]\"", "[", "[1", "[1,]", "[,1]", "[1,,2]", "[1]]",
                             "[1] 2", "[\"open]", "[{]", "[}]", "[\"\\\"]"}) {
        EXPECT_FALSE(jsonArraySlices(text)) << text;
    }
}

TEST(JsonArraySlices, JoiningCompactSlicesGivesBackTheSameBytes) {
    std::string compact = "[{\"id\":\"a\",\"text\":\"x,y\"},{\"id\":\"b\"},[1,[2]],\"s\"]";
    auto slices = jsonArraySlices(compact);
    ASSERT_TRUE(slices);
    // Only compact input comes back byte for byte, because whitespace between elements is dropped.
    EXPECT_EQ(joinJsonArray(*slices), compact);
    EXPECT_EQ(joinJsonArray(std::vector<std::string>{}), "[]");
}

}  // namespace
