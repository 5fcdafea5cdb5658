// The ids a list borrows: the look-up from id to position, kept through insertions and removals
// instead of made again, must answer as a search of the ids would after every change, with ids
// repeated or not.

#include "platform/ui/layout/RowIds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using ui::RowIds;

// The reference answer: a linear search that returns the index of the first match, or nullopt.
std::optional<std::size_t> firstOf(const std::vector<std::string>& ids, const std::string& id) {
    auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end())
        return std::nullopt;
    return std::size_t(found - ids.begin());
}

// Checks the kept ids row by row against the vector, and checks that find returns the first
// occurrence, so repeated ids must map to their earliest row.
void expectSameAsSearch(const RowIds& kept, const std::vector<std::string>& ids,
                        const std::string& step) {
    ASSERT_EQ(kept.size(), ids.size()) << step;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ASSERT_EQ(kept[i], ids[i]) << step;
        ASSERT_EQ(kept.find(ids[i]), firstOf(ids, ids[i])) << step << ", row " << i;
    }
    // idOf never makes "absent", and the assigned lists use only "a" and "b", so a lookup of it
    // must fail.
    ASSERT_FALSE(kept.find("absent")) << step;
}

// Long ids as the conversation keys its rows, and short ones kept inside the string itself.
std::string idOf(int n) {
    // For example idOf(3) is "r3" and idOf(4) is "row-of-a-memo-made-long-4".
    return n % 3 == 0 ? "r" + std::to_string(n) : "row-of-a-memo-made-long-" + std::to_string(n);
}

TEST(RowIds, LookUpFollowsInsertionsAndRemovalsAtRandom) {
    // The first pass uses only fresh ids; the second pass also inserts copies of ids already
    // present.
    for (bool repeats : {false, true}) {
        std::vector<std::string> ids;
        for (int n = 0; n < 40; ++n)
            ids.push_back(idOf(n));
        RowIds kept(ids);
        // Fixed seeds make every run the same, so a failing step number can be reproduced.
        std::mt19937 random(repeats ? 5 : 3);
        int next = 40;
        auto newId = [&] {
            // With repeats on, about one new id in four copies an existing one; every other new id
            // comes from the counter next.
            return repeats && random() % 4 == 0 ? ids[random() % ids.size()] : idOf(next++);
        };
        for (int step = 0; step < 300; ++step) {
            std::string what = (repeats ? "with repeats, step " : "step ") + std::to_string(step);
            switch (random() % 4) {
                case 0: {  // one row, mostly near the top
                    // Half the time the row goes at index 0 to 2; otherwise it goes anywhere,
                    // including at ids.size(), the end.
                    std::size_t at = random() % 2 ? random() % 3 : random() % (ids.size() + 1);
                    auto id = newId();
                    ids.insert(ids.begin() + std::ptrdiff_t(at), id);
                    kept.insert(at, id);
                    break;
                }
                case 1: {  // several rows at once, at ascending positions
                    std::size_t count = 1 + random() % 5;
                    std::vector<std::pair<std::size_t, std::string>> rows;
                    // Positions are chosen among the indices of the grown list, so each one is the
                    // row's final index.
                    std::size_t size = ids.size() + count;
                    for (std::size_t p = 0; p < size && rows.size() < count; ++p) {
                        // Selection sampling: a position is taken with probability (still needed)
                        // / (positions left). Once these two are equal every later position is
                        // taken, so exactly count rows are chosen, in ascending order.
                        if (random() % (size - p) < count - rows.size())
                            rows.emplace_back(p, newId());
                    }
                    // Inserting in ascending order puts each id at its final index, because
                    // earlier insertions already fill the slots before it.
                    for (const auto& [at, id] : rows)
                        ids.insert(ids.begin() + std::ptrdiff_t(at), id);
                    // The same batch goes to RowIds in one call, and it must give the same result
                    // as the inserts one by one above.
                    kept.insert(rows);
                    break;
                }
                case 2:
                    if (!ids.empty()) {
                        std::size_t at = random() % ids.size();
                        ids.erase(ids.begin() + std::ptrdiff_t(at));
                        kept.erase(at);
                    }
                    break;
                default:
                    // Makes no change, but the lookups are still checked.
                    break;  // only looked up
            }
            expectSameAsSearch(kept, ids, what);
        }
        kept.assign({"a", "b", "a"});
        expectSameAsSearch(kept, {"a", "b", "a"}, "assigned");
        kept.erase(0);
        // After the first "a" is removed, find("a") must move from 0 to 1.
        expectSameAsSearch(kept, {"b", "a"}, "the first of a repeated id removed");
        // assignIndexed reports false when an id appears twice.
        EXPECT_FALSE(kept.assignIndexed({"a", "b", "a"})) << "an id twice";
        bool unique = std::set<std::string>(ids.begin(), ids.end()).size() == ids.size();
        // In the first pass every id is fresh, so this expects true; with repeats it follows
        // whether any id happened to be copied.
        EXPECT_EQ(kept.assignIndexed(ids), unique);
        kept.insert(0, "on top");
        ids.insert(ids.begin(), "on top");
        // The lookup must stay right after an indexed assignment, whether or not that assignment
        // succeeded.
        expectSameAsSearch(kept, ids, "inserted after an indexed assignment");
    }
}

}  // namespace
