// The tag picker: 24 picture tags, a tap applies at once, and the search panel's placeholder
// memo (kind "9") feeds the tag search instead of the store.

#include "Tallowmark/composer/AddTagView.hpp"

#include <gtest/gtest.h>

#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/ManualTime.hpp"
#include "support/MemoBuilder.hpp"

namespace {

using tallowmark::AddTagView;
using tallowmark::FolderItem;
using tallowmark::Memo;
using tallowmark::MemoItem;

class AddTagViewTest : public testsupport::ManualTime {
  protected:
    std::unique_ptr<ui::TestHost> host;
    std::unique_ptr<Memo> store;
    std::string searchTag;
    int dismissed = 0;

    void SetUp() override {
        ManualTime::SetUp();
        foundation::setLanguageForTests("en");
        foundation::Preferences::standard().remove(Memo::kStorageKey);
        store = std::make_unique<Memo>(FolderItem{});
    }
    void TearDown() override {
        host.reset();
        store.reset();
        ManualTime::TearDown();
    }
    AddTagView& show(const MemoItem& memo) {
        host = std::make_unique<ui::TestHost>();
        auto& picker = host->show<AddTagView>(
            ui::DismissAction([this] { ++dismissed; }), memo, std::string(), *store,
            ui::Binding<std::string>([this] { return searchTag; },
                                     [this](std::string v) { searchTag = std::move(v); }));
        host->pump();
        return picker;
    }
    void add(const MemoItem& memo) {
        store->addMemo(memo);
        advance(0);
    }
};

TEST_F(AddTagViewTest, ShowsTheTwentyFourTagsInRowsOfFour) {
    show(testsupport::memoOf("1", "Memo"));
    const auto& names = AddTagView::tagNames();
    ASSERT_EQ(names.size(), 24u);
    EXPECT_EQ(names.front(), "Tag_Blank");
    EXPECT_EQ(names.back(), "Tag_Yoga");
    auto first = host->frame(ui::byId("tag.Tag_Blank"));
    auto fourth = host->frame(ui::byId("tag.Tag_Card"));
    auto fifth = host->frame(ui::byId("tag.Tag_Coffee"));
    ASSERT_TRUE(first && fourth && fifth);
    EXPECT_DOUBLE_EQ(first->center().y(), fourth->center().y());
    EXPECT_GT(fifth->center().y(), first->center().y());
    EXPECT_DOUBLE_EQ(fifth->center().x(), first->center().x());
    for (const auto& name : names)
        EXPECT_TRUE(host->exists(ui::byPicture(name))) << name;
}

TEST_F(AddTagViewTest, PlaceholderMemoFeedsTheTagSearchAndLeavesTheStoreAlone) {
    MemoItem coffee = testsupport::memoOf("1", "Espresso");
    coffee.tag = {"Tag_Coffee"};
    add(testsupport::memoOf("1", "Untagged"));
    add(coffee);
    const auto before = store->items();
    MemoItem placeholder = testsupport::memoOf("9", "");
    show(placeholder);
    for (const char* name : {"Tag_Coffee", "Tag_Blank"}) {
        ASSERT_TRUE(host->tap(ui::byId(std::string("tag.") + name)));
        advance(0);
        EXPECT_EQ(searchTag, name);
        EXPECT_EQ(store->items(), before);
    }
    store->search("", "Tag_Coffee");
    ASSERT_EQ(store->itemsTemp.size(), 1u);
    EXPECT_EQ(store->itemsTemp[0].text, "Espresso");
    store->search("", "Tag_Blank");  // no memo holds the blank tag's name
    EXPECT_EQ(store->itemsTemp.size(), 0u);
    EXPECT_EQ(dismissed, 0);
}

TEST_F(AddTagViewTest, ChoosingTheSameTagAgainStoresItAgain) {
    add(testsupport::memoOf("1", "Again"));
    AddTagView& picker = show(store->items()[0]);
    ASSERT_TRUE(host->tap(ui::byId("tag.Tag_Star")));
    advance(0);
    ASSERT_TRUE(host->tap(ui::byId("tag.Tag_Star")));
    advance(0);
    EXPECT_EQ(store->items()[0].tag, std::vector<std::string>{"Tag_Star"});
    EXPECT_EQ(picker.tagName(), "Tag_Star");
    EXPECT_TRUE(searchTag.empty());
    ASSERT_TRUE(host->tap(ui::byId("tag.close")));
    EXPECT_EQ(dismissed, 1);
}

}  // namespace
