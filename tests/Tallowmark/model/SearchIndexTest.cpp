/*
 * Checks SearchIndex against TextMatcher, which serves as the reference. The first test builds an
 * index over fixed texts. It expects find to return exactly the ascending positions whose text the
 * matcher finds, both over all positions and over a given list of positions. The second test keeps
 * one index through inserted, replaced and removed calls, each made after the same change to the
 * MemoItems. After every step it compares that index with one built afresh.
 */
#include "Tallowmark/model/SearchIndex.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tallowmark/model/TextSearch.hpp"

using tallowmark::MemoItem;

namespace {

// Texts side by side form runs such as "cdabc" and "abcxabx": only matches within one text count.
TEST(SearchIndex, FindsExactlyTheTextsAMatcherFinds) {
    // Position 2 is empty and positions 0 and 7 hold the same text, so a needle such as "ab" must
    // report both 0 and 7. The expected lists come from the matcher itself, so the test holds
    // whatever the matcher decides about the decomposed text at position 5.
    const std::vector<std::string> texts = {"ab",   "cd",           "",  "abc",
                                            "xabx", "cafe\xCC\x81", "b", "ab"};
    std::vector<MemoItem> items(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        items[i].text = texts[i];
    tallowmark::SearchIndex index;
    index.build(tallowmark::MemoItems::fromNewestFirst(items));
    // find with a list of positions reports only the listed positions that match. For "b", all
    // positions give {0, 3, 4, 6, 7}, and the list {0, 2, 4, 6} gives only {0, 4, 6}.
    const std::vector<std::size_t> everyOther = {0, 2, 4, 6};
    for (std::string needle : {"b", "bc", "ab", "dab", "bx", "cx", "x", "é", "caf", "e", "zz"}) {
        // The index is queried with matcher.needle(), so the index and the matcher search for the
        // same prepared needle.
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
        // expected is filled in ascending position order, so find must also report positions in
        // that order.
        EXPECT_EQ(index.find(matcher.needle()), expected) << needle;
        EXPECT_EQ(index.find(matcher.needle(), everyOther), expectedAmong) << needle;
    }
}

MemoItem memoWith(const std::string& text) {
    MemoItem memo;
    memo.text = text;
    return memo;
}

// An index kept through changes finds what one built afresh from the changed memos finds: new
// memos at either end and in between, longer, shorter and empty replacements, removals one by
// one and many at once.
TEST(SearchIndex, FollowsEachChangeAsAFreshBuildWould) {
    // One change to apply to both the items and the kept index. at is the position for insert,
    // replace and remove; many is used only by removeMany.
    struct Step {
        enum { insert, replace, remove, removeMany } op;
        std::size_t at = 0;
        std::string text;
        std::vector<std::size_t> many;
    };
    // The removeMany list is unsorted and repeats 5. The same list goes to items.erase and
    // kept.removed, so both must read it alike for the comparison to hold.
    const Step steps[] = {
        {Step::insert, 0, "newest abx"},
        {Step::insert, 6, "oldest cab"},
        {Step::insert, 3, "middle b"},
        {Step::replace, 2, "a much longer abc text"},
        {Step::replace, 4, ""},
        {Step::replace, 0, "x"},
        {Step::remove, 0},
        {Step::remove, 7},
        {Step::insert, 7, "cafe\xCC\x81"},
        {Step::removeMany, 0, "", {5, 0, 2, 5}},
        {Step::remove, 1},
    };
    std::vector<MemoItem> start;
    for (std::string text : {"ab", "cd", "", "abc", "xabx", "b"})
        start.push_back(memoWith(text));
    auto items = tallowmark::MemoItems::fromNewestFirst(start);
    tallowmark::SearchIndex kept;
    kept.build(items);
    int stepNumber = 0;
    for (const Step& step : steps) {
        // Tags each failure with the index of the step in steps.
        SCOPED_TRACE(stepNumber++);
        switch (step.op) {
            case Step::insert:
                // The items change first, so inserted and replaced can read the new text from
                // them; removed is given positions only.
                items.insert(step.at, memoWith(step.text));
                kept.inserted(items, step.at);
                break;
            case Step::replace:
                items[step.at] = memoWith(step.text);
                kept.replaced(items, step.at);
                break;
            case Step::remove:
                items.erase(step.at);
                kept.removed(step.at);
                break;
            case Step::removeMany:
                items.erase(step.many);
                kept.removed(step.many);
                break;
        }
        // ASSERT stops at the first step that leaves the index unbuilt, since comparing finds
        // after that would say nothing.
        ASSERT_TRUE(kept.isBuilt());
        tallowmark::SearchIndex fresh;
        fresh.build(items);
        const std::vector<std::size_t> everyOther = {0, 2, 4};
        for (std::string needle : {"a", "b", "ab", "abc", "x", "cab", "é", "longer", "zz"}) {
            tallowmark::TextMatcher matcher(needle);
            EXPECT_EQ(kept.find(matcher.needle()), fresh.find(matcher.needle())) << needle;
            EXPECT_EQ(kept.find(matcher.needle(), everyOther),
                      fresh.find(matcher.needle(), everyOther))
                << needle;
        }
    }
}

}  // namespace
