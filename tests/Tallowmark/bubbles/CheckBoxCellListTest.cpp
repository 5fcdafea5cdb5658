#include "Tallowmark/bubbles/CheckBoxCellList.hpp"

#include <gtest/gtest.h>

#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/FreshData.hpp"
#include "support/MemoBuilder.hpp"

namespace {

using tallowmark::CheckBoxCellList;
using tallowmark::Memo;
using tallowmark::MemoItem;
using tallowmark::TodoItem;
namespace Name = tallowmark::NotificationName;

// Each row gets a fresh uuid, which rowOf uses to find its box on screen; title stays empty.
TodoItem row(const std::string& text, bool isCheck = false) {
    return TodoItem{.id = foundation::Uuid::make(), .title = "", .isCheck = isCheck, .text = text};
}

MemoItem todoMemo(std::vector<TodoItem> rows) {
    // Builds on the support helper's memo and replaces its rows.
    MemoItem memo = testsupport::memoOf("7", "Todo");
    memo.todoList = std::move(rows);
    return memo;
}

class TodoBubbleTest : public testsupport::FreshData {
  protected:
    std::unique_ptr<Memo> store;
    std::unique_ptr<ui::TestHost> host;
    foundation::Observers observers;
    std::vector<MemoItem> checkPosts;
    int selectPosts = 0;

    void SetUp() override {
        FreshData::SetUp();
        store = std::make_unique<Memo>(tallowmark::FolderItem{});
        observers.observe(Name::CheckFreshNotification, [this](const foundation::Notification& n) {
            if (const auto* memo = n.info<MemoItem>("memoItem"))
                checkPosts.push_back(*memo);
        });
        observers.observe(Name::EditCheckhNotificationNameForCell,
                          [this](const foundation::Notification&) { ++selectPosts; });
        host = std::make_unique<ui::TestHost>(QSizeF(300, 200));
    }
    // The host goes before the store, since shown bubbles hold a raw pointer to it.
    void TearDown() override {
        host.reset();
        store.reset();
        FreshData::TearDown();
    }
    // Each call replaces the shown bubble and pumps once so its rows exist before the test taps.
    CheckBoxCellList& show(const MemoItem& memo, bool isEditMode = false) {
        auto& bubble = host->show<CheckBoxCellList>(
            CheckBoxCellList::Inputs{memo, store.get(), isEditMode}, true);
        host->pump();
        return bubble;
    }
    static ui::Query rowOf(const TodoItem& todo) {
        return ui::byId("todo.row." + todo.id.uuidString());
    }
};

// The bubble was built from an older copy; meanwhile the memo was renamed, tagged and grew a
// row. A tick changes only its own row of the memo as stored.
TEST_F(TodoBubbleTest, ATickPostsTheStoredMemoWithOnlyThatRowChanged) {
    TodoItem milk = row("Milk"), eggs = row("Eggs", true);
    MemoItem shown = todoMemo({milk, eggs});
    MemoItem stored = shown;
    stored.text = "Groceries";
    stored.tag = {"Tag_Food"};
    stored.isFavourite = true;
    // The stored copy differs in name, tag, favourite flag and an extra row, so any field taken
    // from the shown copy would make the post differ from expected.
    stored.todoList.push_back(row("Bread"));
    store->setItems({stored});

    show(shown);
    EXPECT_TRUE(checkPosts.empty()) << "a row coming on screen writes nothing";
    ASSERT_TRUE(host->tap(rowOf(milk)));

    ASSERT_EQ(checkPosts.size(), 1u);
    MemoItem expected = stored;
    // Milk is row 0 in both copies, so only its flag flips; Bread at row 2 stays as stored.
    expected.todoList[0].isCheck = true;
    EXPECT_EQ(checkPosts[0], expected);

    // Unticking a checked row the same way.
    ASSERT_TRUE(host->tap(rowOf(eggs)));
    ASSERT_EQ(checkPosts.size(), 2u);
    expected = stored;
    expected.todoList[1].isCheck = false;
    EXPECT_EQ(checkPosts[1], expected);
}

TEST_F(TodoBubbleTest, NothingIsPostedForAMemoOrRowNoLongerStored) {
    TodoItem milk = row("Milk");
    MemoItem memo = todoMemo({milk});
    MemoItem withoutRow = memo;
    withoutRow.todoList = {row("Other")};
    // First with an empty store, then with the memo stored but without the tapped row's id.
    for (const std::vector<MemoItem>& items : {std::vector<MemoItem>{}, {withoutRow}}) {
        store->setItems(items);
        show(memo);
        host->tap(rowOf(milk));
        EXPECT_TRUE(checkPosts.empty()) << items.size();
    }
}

TEST_F(TodoBubbleTest, RowsFollowTheMemoHandedIn) {
    TodoItem milk = row("Milk");
    MemoItem memo = todoMemo({milk});
    store->setItems({memo});
    show(memo);
    EXPECT_TRUE(host->exists(ui::byPicture("Todo_Check")));
    EXPECT_FALSE(host->exists(ui::byPicture("Todo_Uncheck")));

    // The conversation stores the tick and builds the bubble again with the stored memo.
    memo.todoList[0].isCheck = true;
    memo.todoList.push_back(row("Tea"));
    show(memo);
    EXPECT_TRUE(host->exists(ui::byPicture("Todo_Uncheck")));
    EXPECT_TRUE(host->exists(ui::byText("Tea")));
    EXPECT_TRUE(checkPosts.empty());
}

TEST_F(TodoBubbleTest, InBulkEditATapBesideTheBoxSelectsTheMemo) {
    TodoItem milk = row("Milk");
    MemoItem memo = todoMemo({milk});
    store->setItems({memo});
    show(memo, true);
    // In edit mode the text beside the box posts the select notification instead of a tick.
    ASSERT_TRUE(host->tap(ui::byText("Milk")));
    EXPECT_EQ(selectPosts, 1);
    EXPECT_TRUE(checkPosts.empty());
    // The box itself still ticks.
    ASSERT_TRUE(host->tap(ui::byPicture("Todo_Check")));
    EXPECT_EQ(checkPosts.size(), 1u);
    EXPECT_EQ(selectPosts, 1);
}

TEST_F(TodoBubbleTest, RowHeightIsTheMeasuredTextAtLeastTwenty) {
    EXPECT_DOUBLE_EQ(CheckBoxCellList::rowHeight("", 200), 20);
    std::string longText(400, 'w');
    double tall = CheckBoxCellList::rowHeight(longText, 200);
    EXPECT_GT(tall, 60);
    // Empty text gives exactly 20, while 400 "w" characters at width 200 wrap past 60 and equal
    // the PingFang SC 17 measurement with no floor applied.
    EXPECT_DOUBLE_EQ(tall, ui::textHeight(longText, ui::Font::custom("PingFang SC", 17), 200));
}

TEST_F(TodoBubbleTest, AnEmptyListDrawsNoRow) {
    show(todoMemo({}));
    EXPECT_FALSE(host->exists(ui::byPicture("Todo_Check")));
}

}  // namespace
