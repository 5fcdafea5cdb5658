// The row ids of the shown memos kept through changes of the store under a search: after every
// insertion, removal and change of one memo they must be the rows a search made anew shows, in
// its order, whether the memo comes into the search, leaves it or stays out of it.

#include "Tallowmark/app/ShownRowIds.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Tallowmark/model/Memo.hpp"
#include "platform/foundation/Preferences.hpp"
#include "support/FreshData.hpp"
#include "support/MemoBuilder.hpp"

namespace {

using tallowmark::Memo;
using tallowmark::MemoItem;
using tallowmark::ShownRowIds;

struct SearchCase {
    const char* name;
    std::string text;
    std::string type;
    // What the search keeps, said plainly.
    bool (*keeps)(const MemoItem& memo);
};

const SearchCase kSearches[] = {
    {"text", "bread", "",
     [](const MemoItem& m) { return m.text.find("bread") != std::string::npos; }},
    {"kind", "", "7", [](const MemoItem& m) { return m.type == "7"; }},
    {"text and kind", "bread", "1",
     [](const MemoItem& m) { return m.type == "1" && m.text.find("bread") != std::string::npos; }},
    {"tag", "", "Tag_Book", [](const MemoItem& m) { return m.tag.front() == "Tag_Book"; }},
};

class ShownRowIdsTest : public testsupport::FreshData {
  protected:
    std::mt19937 random{11};
    int made = 0;

    MemoItem randomMemo() {
        static const char* const kTexts[] = {"bread", "fresh bread rolls", "bike", "call home"};
        MemoItem memo =
            testsupport::memoOf(random() % 3 == 0 ? "7" : "1",
                                std::string(kTexts[random() % 4]) + " " + std::to_string(made++),
                                kStartWallTime - 60.0 * double(random() % 500));
        memo.tag = {random() % 4 == 0 ? "Tag_Book" : ""};
        return memo;
    }

    static std::vector<std::string> expectedIds(const Memo& store, const SearchCase& search) {
        std::vector<std::string> ids;
        for (const MemoItem& memo : store.items()) {
            if (search.keeps(memo))
                ids.push_back(memo.id.uuidString());
        }
        return ids;
    }

    static std::vector<std::string> idsOf(const ui::RowIds& rows) {
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < rows.size(); ++i)
            ids.push_back(rows[i]);
        return ids;
    }
};

TEST_F(ShownRowIdsTest, RowsUnderASearchFollowEveryChangeAsASearchMadeAnewWould) {
    for (const SearchCase& search : kSearches) {
        SCOPED_TRACE(search.name);
        std::vector<MemoItem> memos;
        for (int i = 0; i < 30; ++i)
            memos.push_back(randomMemo());
        std::stable_sort(memos.begin(), memos.end(), [](const MemoItem& a, const MemoItem& b) {
            return a.createDate > b.createDate;
        });
        foundation::Preferences::standard().setData(Memo::kStorageKey,
                                                    tallowmark::encodeMemoItems(memos));
        Memo store(tallowmark::FolderItem{});
        ShownRowIds rows(store.itemsTemp, nullptr);
        foundation::Subscription following = store.changes().subscribe(
            [&](const foundation::CollectionChange& change) { rows.follow(change); });
        store.search(search.text, search.type);
        rows.forget();
        ASSERT_EQ(idsOf(rows.current()), expectedIds(store, search));
        for (int step = 0; step < 200; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const std::size_t count = store.items().size();
            switch (random() % 5) {
                case 0:  // a memo at the top or anywhere
                    store.insertItem(randomMemo(), random() % 2 ? 0 : random() % (count + 1));
                    break;
                case 1:
                    if (count > 0)
                        store.removeItem(random() % count);
                    break;
                case 2:
                    if (count > 0) {  // the same memo with another text, kind or tag
                        std::size_t at = random() % count;
                        MemoItem changed = randomMemo();
                        changed.id = store.items()[at].id;
                        changed.createDate = store.items()[at].createDate;
                        store.replaceItem(at, changed);
                    }
                    break;
                case 3:
                    if (count > 0)  // another memo in its place
                        store.replaceItem(random() % count, randomMemo());
                    break;
                default: {  // several memos placed by their dates at once
                    std::vector<MemoItem> arriving;
                    for (std::size_t n = 1 + random() % 3; n > 0; --n)
                        arriving.push_back(randomMemo());
                    store.insertByDate(std::move(arriving));
                    break;
                }
            }
            // Asked for only now and then, so that insertions also wait and go in together.
            if (random() % 3 == 0) {
                ASSERT_EQ(idsOf(rows.current()), expectedIds(store, search));
            }
        }
        ASSERT_EQ(idsOf(rows.current()), expectedIds(store, search));
        for (std::size_t i = 0; i < rows.current().size(); ++i)
            ASSERT_EQ(rows.current().find(rows.current()[i]), i);
    }
}

}  // namespace
