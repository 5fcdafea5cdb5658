#include "Tallowmark/model/SearchIndex.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tallowmark/model/TextSearch.hpp"

using tallowmark::MemoItem;

namespace {

// Texts side by side form runs such as "cdabc" and "abcxabx": only matches within one text count.
TEST(SearchIndex, FindsExactlyTheTextsAMatcherFinds) {
    const std::vector<std::string> texts = {"ab",   "cd",           "",  "abc",
                                            "xabx", "cafe\xCC\x81", "b", "ab"};
    std::vector<MemoItem> items(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        items[i].text = texts[i];
    tallowmark::SearchIndex index;
    index.build(tallowmark::MemoItems::fromNewestFirst(items));
    const std::vector<std::size_t> everyOther = {0, 2, 4, 6};
    for (std::string needle : {"b", "bc", "ab", "dab", "bx", "cx", "x", "é", "caf", "e", "zz"}) {
        tallowmark::TextMatcher matcher(needle);
        std::vector<std::size_t> expected, expectedAmong;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (matcher.foundIn(texts[i]))
                expected.push_back(i);
        }
        for (std::size_t i : everyOther) {
            if (matcher.foundIn(texts[i]))
                expectedAmong.push_back(i);
        }
        EXPECT_EQ(index.find(matcher.needle()), expected) << needle;
        EXPECT_EQ(index.find(matcher.needle(), everyOther), expectedAmong) << needle;
    }
}

}  // namespace
