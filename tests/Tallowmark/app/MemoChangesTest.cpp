// What the memo store announces after each change of its memos, by id.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tallowmark/model/Memo.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/core/RowRevisions.hpp"
#include "support/FreshData.hpp"
#include "support/MemoBuilder.hpp"

namespace {

using Kind = foundation::CollectionChange::Kind;
using tallowmark::Memo;
using tallowmark::MemoItem;

// Writes three memos under Memo::kStorageKey before constructing the store, so the store starts
// with them, and records in seen every change published while subscription is held.
class MemoChangesTest : public testsupport::FreshData {
  protected:
    void SetUp() override {
        FreshData::SetUp();
        std::vector<MemoItem> memos;
        for (int i = 0; i < 3; ++i)
            memos.push_back(
                testsupport::memoOf("1", "m" + std::to_string(i), kStartWallTime - 60 * i));
        foundation::Preferences::standard().setData(Memo::kStorageKey,
                                                    tallowmark::encodeMemoItems(memos));
        // The store must be made after the data is written, or it would not load the three memos.
        store = std::make_unique<Memo>(tallowmark::FolderItem{});
        subscription = store->changes().subscribe(
            [this](const foundation::CollectionChange& change) { seen.push_back(change); });
    }
    // Gives the id of whatever memo currently sits at position i, so the result changes as the
    // items shift.
    std::string idAt(std::size_t i) const { return store->items()[i].id.uuidString(); }

    std::unique_ptr<Memo> store;
    std::vector<foundation::CollectionChange> seen;
    foundation::Subscription subscription;
};

// Inserting at 0 pushes the old second memo to index 2. Replacing a memo with the same id is one
// replaced change. Replacing it with a memo of a different id is a removal of the old id followed
// by an insertion of the new one. A load is a reset with an empty id.
TEST_F(MemoChangesTest, EachChangeIsAnnouncedByTheMemosId) {
    std::string second = idAt(1);
    MemoItem added = testsupport::memoOf("1", "new");
    store->insertItem(added, 0);
    store->removeItem(2);  // the old second memo
    MemoItem edited = store->items()[0];
    edited.text = "edited";
    store->replaceItem(0, edited);
    MemoItem other = testsupport::memoOf("1", "other");
    // Read before the replacement, because afterwards index 1 holds other.
    std::string replacedId = idAt(1);
    store->replaceItem(1, other);
    store->load();
    struct Expected {
        Kind kind;
        std::string id;
    };
    const Expected expected[] = {
        {Kind::inserted, added.id.uuidString()}, {Kind::removed, second},
        {Kind::replaced, added.id.uuidString()}, {Kind::removed, replacedId},
        {Kind::inserted, other.id.uuidString()}, {Kind::reset, ""}};
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].kind, expected[i].kind) << i;
        EXPECT_EQ(seen[i].id, expected[i].id) << i;
    }
}

// RowRevisions listens to the same change stream, so only the row whose id is announced gets a new
// revision, while a reset renews every row.
TEST_F(MemoChangesTest, RowRevisionsChangeOnlyForTheChangedMemo) {
    ui::RowRevisions revisions(store->changes());
    std::string first = idAt(0), second = idAt(1);
    auto firstBefore = revisions.of(first), secondBefore = revisions.of(second);
    MemoItem edited = store->items()[1];
    edited.text = "edited";
    store->replaceItem(1, edited);
    EXPECT_EQ(revisions.of(first), firstBefore);
    EXPECT_NE(revisions.of(second), secondBefore);
    auto secondNow = revisions.of(second);
    store->load();
    EXPECT_NE(revisions.of(first), firstBefore) << "a reload gives every row a new revision";
    EXPECT_NE(revisions.of(second), secondNow);
}

// Dropping the subscription stops delivery, so the removal below adds nothing to seen.
TEST_F(MemoChangesTest, AnEndedSubscriptionHearsNothing) {
    subscription.reset();
    store->removeItem(0);
    EXPECT_TRUE(seen.empty());
}

}  // namespace
