// To-do lists and reminders in the conversation: ticks stored in place, an opened reminder
// scrolled to.

#include <gtest/gtest.h>

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/FreshData.hpp"
#include "support/MemoBuilder.hpp"

namespace {

using tallowmark::Main;
using tallowmark::Memo;
using tallowmark::MemoItem;
using tallowmark::TodoItem;

// Memos reach the screen through the standard preferences. show() encodes them under
// Memo::kStorageKey before it builds the host, so Main finds them when it is shown.
class ReminderConversationTest : public testsupport::FreshData {
  protected:
    std::unique_ptr<ui::TestHost> host;
    void SetUp() override {
        FreshData::SetUp();
        // The strings looked for, such as alert texts and picture names, are the English ones.
        foundation::setLanguageForTests("en");
    }
    void TearDown() override {
        // The host goes first, so the screen is destroyed before FreshData tears down the data
        // beneath it.
        host.reset();
        FreshData::TearDown();
    }
    Main& show(const std::vector<MemoItem>& memos) {
        foundation::Preferences::standard().setData(Memo::kStorageKey,
                                                    tallowmark::encodeMemoItems(memos));
        host = std::make_unique<ui::TestHost>();
        Main& screen = host->show<Main>();
        host->pump();
        return screen;
    }
};

TEST_F(ReminderConversationTest, TickingARowStoresItInPlace) {
    MemoItem todo = testsupport::memoOf("7", "Todo");
    todo.todoList = {TodoItem{.text = "Oat milk"}, TodoItem{.text = "Bread"}};
    // The note is dated one minute earlier than the to-do memo. The checks below expect the to-do
    // memo at index 0.
    MemoItem note = testsupport::memoOf("1", "Older note", 1714996800.0 - 60);
    Main& screen = show({todo, note});
    ASSERT_TRUE(host->tap(ui::byId("todo.row." + todo.todoList[1].id.uuidString())));
    host->pump();
    // Still two items after the tap: a tick rewrites the memo where it stands and adds no new one.
    ASSERT_EQ(screen.memoList().items().size(), 2u);
    const MemoItem& stored = screen.memoList().items()[0];
    EXPECT_EQ(stored.id, todo.id);
    EXPECT_FALSE(stored.todoList[0].isCheck);
    EXPECT_TRUE(stored.todoList[1].isCheck);
    // The untapped first row still shows its unchecked picture.
    EXPECT_TRUE(host->exists(ui::byPicture("Todo_Uncheck")));
}

// Rows of a stored or synced list can share an identifier: each shows, and a tap ticks the row
// tapped.
TEST_F(ReminderConversationTest, RowsSharingAnIdentifierShowEachAndTickTheOneTapped) {
    MemoItem todo = testsupport::memoOf("7", "Todo");
    TodoItem first{.text = "Oat milk"};
    TodoItem second{.text = "Bread"};
    // Both rows now share one identifier, so the tap below goes by text, because the identifier
    // cannot tell the two rows apart.
    second.id = first.id;
    todo.todoList = {first, second};
    Main& screen = show({todo});
    EXPECT_TRUE(host->exists(ui::byText("Oat milk")));
    ASSERT_TRUE(host->exists(ui::byText("Bread")));
    ASSERT_TRUE(host->tap(ui::byText("Bread")));
    host->pump();
    const MemoItem& stored = screen.memoList().items()[0];
    ASSERT_EQ(stored.todoList.size(), 2u);
    EXPECT_FALSE(stored.todoList[0].isCheck);
    EXPECT_TRUE(stored.todoList[1].isCheck);
    EXPECT_EQ(stored.todoList[1].text, "Bread");
}

// Two lists sharing an identifier: a tick in the second changes the second.
TEST_F(ReminderConversationTest, ATickInOneOfTwoListsSharingAnIdentifierStaysInThatList) {
    MemoItem upper = testsupport::memoOf("7", "Todo");
    upper.todoList = {TodoItem{.text = "Oat milk"}};
    MemoItem lower = testsupport::memoOf("7", "Todo", 1714996800.0 - 60);
    // Both memos now share an identifier. The tick must land in the memo whose row was tapped, not
    // in the first memo found with that identifier.
    lower.id = upper.id;
    lower.todoList = {TodoItem{.text = "Bread"}};
    Main& screen = show({upper, lower});
    ASSERT_TRUE(host->tap(ui::byText("Bread")));
    host->pump();
    const auto& items = screen.memoList().items();
    ASSERT_EQ(items.size(), 2u);
    // The upper memo compares equal to what was stored, so it was not changed at all.
    EXPECT_EQ(items[0], upper);
    ASSERT_EQ(items[1].todoList.size(), 1u);
    EXPECT_EQ(items[1].todoList[0].text, "Bread");
    EXPECT_TRUE(items[1].todoList[0].isCheck);
}

TEST_F(ReminderConversationTest, AnOpenedReminderIsScrolledTo) {
    std::vector<MemoItem> memos;
    // Thirty memos of seven lines each push the reminder, the oldest at forty minutes back, below
    // the visible part of the list. The check at the first expectation below confirms it is off
    // screen.
    for (int i = 0; i < 30; ++i) {
        std::string text = "Note " + std::to_string(i);
        for (int line = 0; line < 6; ++line)
            text += "\nline " + std::to_string(line);
        memos.push_back(testsupport::memoOf("1", text, 1714996800.0 - 60 * i));
    }
    MemoItem reminder = testsupport::memoOf("8", "Water plants", 1714996800.0 - 60 * 40);
    reminder.address = "Tuesday, May 7, 2024 at 9:30 AM  Daily";
    memos.push_back(reminder);
    Main& screen = show(memos);
    EXPECT_FALSE(host->exists(ui::byText("Water plants")));
    EXPECT_DOUBLE_EQ(screen.listScroller().offset(), 0);

    // Posts the same notification that opening a delivered reminder posts, carrying the reminder's
    // identifier as a UUID string.
    foundation::NotificationCenter::defaultCenter().post(
        tallowmark::NotificationName::RemindDidReceive, nullptr,
        foundation::UserInfo{{"remind_id", reminder.id.uuidString()}});
    // Time is moved on 0.2 s and animations are finished before the offset is read, so the scroll
    // has landed by then.
    advance(0.2);
    host->pump();
    host->finishAnimations();
    host->pump();
    EXPECT_GT(screen.listScroller().offset(), 0);
    EXPECT_TRUE(host->exists(ui::byText("Water plants")));
}

}  // namespace
