#include "Tallowmark/composer/AddTodoList.hpp"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextEdit>
#include <fstream>

#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/FreshData.hpp"
#include "support/MemoBuilder.hpp"

namespace {

using tallowmark::AddTodoList;
using tallowmark::Memo;
using tallowmark::MemoItem;
using tallowmark::TodoItem;

// FreshData supplies dataHome, a scratch folder that the refused-save test writes a translation
// table into; observers keeps the fresh-notification handler registered for the fixture's
// lifetime.
class AddTodoListTest : public testsupport::FreshData {
  protected:
    std::unique_ptr<Memo> store;
    std::unique_ptr<ui::TestHost> host;
    foundation::Observers observers;
    int freshPosts = 0;
    int dismissals = 0;

    void SetUp() override {
        FreshData::SetUp();
        foundation::setLanguageForTests("en");
        store = std::make_unique<Memo>(tallowmark::FolderItem{});
        observers.observe(tallowmark::NotificationName::AddTodoListFreshNotification,
                          [this](const foundation::Notification&) { ++freshPosts; });
        // The 390-wide window is the bound that the layout test checks every button against.
        host = std::make_unique<ui::TestHost>(QSizeF(390, 844));
    }
    void TearDown() override {
        host.reset();
        store.reset();
        // One test points localization at its own table folder; clearing it here keeps later tests
        // on the normal table.
        foundation::setTableFolderForTests("");
        FreshData::TearDown();
    }
    // A new list starts from one empty row and an empty memo; openExisting passes the memo and the
    // opposite pair of flags.
    AddTodoList& openNew() {
        auto& editor = host->show<AddTodoList>(
            AddTodoList::Inputs{.memoList = store.get(), .dismiss = [this] { ++dismissals; }},
            std::vector<TodoItem>{TodoItem{}}, "", MemoItem{}, false, true);
        host->pump();
        return editor;
    }
    AddTodoList& openExisting(const MemoItem& memo) {
        auto& editor = host->show<AddTodoList>(
            AddTodoList::Inputs{.memoList = store.get(), .dismiss = [this] { ++dismissals; }},
            std::vector<TodoItem>{TodoItem{}}, "", memo, true, false);
        host->pump();
        return editor;
    }
    // Each row's editor is keyed by the row's UUID, so a row keeps its query even when rows above
    // it are deleted or added.
    ui::Query editRow(const TodoItem& row) const {
        return ui::byId("todo.edit." + row.id.uuidString());
    }
    void typeInto(const TodoItem& row, const std::string& text) {
        ASSERT_TRUE(host->type(ui::byId("todo.edit." + row.id.uuidString()), text));
    }
    // Queued main-queue work can queue more work or change layout, so the loop keeps pumping until
    // a run finds nothing pending.
    void settle() {
        host->pump();
        while (foundation::MainQueue::runPending() > 0)
            host->pump();
    }
};

TEST_F(AddTodoListTest, DoneKeepsTheTypedRowsInOrderAsANewList) {
    auto& editor = openNew();
    editor.addRow();
    host->pump();
    editor.addRow();
    host->pump();
    ASSERT_EQ(editor.todos().size(), 3u);
    std::vector<TodoItem> rows = editor.todos();  // top first
    typeInto(rows[0], "Milk");
    typeInto(rows[2], "Bread");
    ASSERT_TRUE(host->tap(ui::byId("todo.done")));
    settle();
    ASSERT_EQ(store->items().size(), 1u);
    const MemoItem& memo = store->items()[0];
    EXPECT_EQ(memo.type, "7");
    EXPECT_EQ(memo.text, "Todo");
    ASSERT_EQ(memo.todoList.size(), 2u);
    EXPECT_EQ(memo.todoList[0].text, "Milk");
    EXPECT_EQ(memo.todoList[1].text, "Bread");
    EXPECT_EQ(memo.folderID, store->folder.id.uuidString());
    EXPECT_EQ(freshPosts, 1);
    EXPECT_EQ(dismissals, 1);
}

// Two blank rows save nothing and post no fresh notice, but Done still closes the editor.
TEST_F(AddTodoListTest, OnlyBlankRowsSaveNothingAndClose) {
    auto& editor = openNew();
    editor.addRow();
    host->pump();
    ASSERT_TRUE(host->tap(ui::byId("todo.done")));
    settle();
    EXPECT_TRUE(store->items().empty());
    EXPECT_EQ(freshPosts, 0);
    EXPECT_EQ(dismissals, 1);
}

// Typing appends, so "Milk" plus " and oats" becomes "Milk and oats", and deleting Eggs drops that
// row. The whole memo is compared, so the tag, favourite flag and other fields must come through
// unchanged; an edit posts no fresh notice.
TEST_F(AddTodoListTest, EditingRewritesTheRowsAndKeepsEverythingElse) {
    MemoItem memo = testsupport::memoOf("7", "Groceries");
    memo.tag = {"Tag_Food"};
    memo.isFavourite = true;
    memo.todoList = {TodoItem{.text = "Milk"}, TodoItem{.isCheck = true, .text = "Eggs"}};
    store->setItems({memo});
    auto& editor = openExisting(memo);
    ASSERT_EQ(editor.todos(), memo.todoList);
    typeInto(memo.todoList[0], " and oats");
    ASSERT_TRUE(host->tap(ui::byId("todo.delete." + memo.todoList[1].id.uuidString())));
    ASSERT_TRUE(host->tap(ui::byId("todo.done")));
    settle();
    ASSERT_EQ(store->items().size(), 1u);
    MemoItem expected = memo;
    // The surviving row keeps its original id, and its isCheck stays at the default false.
    expected.todoList = {TodoItem{.id = memo.todoList[0].id, .text = "Milk and oats"}};
    EXPECT_EQ(store->items()[0], expected);
    EXPECT_EQ(freshPosts, 0);
}

// One tap on a row's box ticks that row once, and only it; Done stores the tick.
TEST_F(AddTodoListTest, OneTapOnARowsBoxTicksThatRowOnce) {
    MemoItem memo = testsupport::memoOf("7", "Groceries");
    memo.todoList = {TodoItem{.text = "Milk"}, TodoItem{.text = "Eggs"}};
    store->setItems({memo});
    auto& editor = openExisting(memo);
    // nth(1) is the second row's box; the first row must stay unticked.
    ASSERT_TRUE(host->tap(ui::byId("todo.check").nth(1)));
    host->pump();
    ASSERT_EQ(editor.todos().size(), 2u);
    EXPECT_FALSE(editor.todos()[0].isCheck);
    EXPECT_TRUE(editor.todos()[1].isCheck);
    ASSERT_TRUE(host->tap(ui::byId("todo.done")));
    settle();
    ASSERT_EQ(store->items().size(), 1u);
    const auto& rows = store->items()[0].todoList;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "Milk");
    EXPECT_FALSE(rows[0].isCheck);
    EXPECT_EQ(rows[1].text, "Eggs");
    EXPECT_TRUE(rows[1].isCheck);
}

// Clearing a line of an existing list shows its text again: that text is what is saved.
TEST_F(AddTodoListTest, AClearedAndRestoredLineIsWrittenBackIntoTheList) {
    MemoItem memo = testsupport::memoOf("7", "Todo");
    memo.todoList = {TodoItem{.text = "Milk"}, TodoItem{.text = "Eggs"}};
    store->setItems({memo});
    auto& editor = openExisting(memo);
    // After the line is cleared and the queue settles, "Milk" is shown and held again, and Done
    // saves both rows.
    ASSERT_TRUE(host->clearText(editRow(memo.todoList[0])));
    settle();
    EXPECT_TRUE(host->exists(ui::byText("Milk")));
    ASSERT_EQ(editor.todos().size(), 2u);
    EXPECT_EQ(editor.todos()[0].text, "Milk");
    ASSERT_TRUE(host->tap(ui::byId("todo.done")));
    settle();
    EXPECT_EQ(store->items()[0].todoList.size(), 2u);
}

TEST_F(AddTodoListTest, ARefusedListKeepsTheEditorOpenAndPostsNothing) {
    // A table whose "Todo" is empty: the store refuses a memo without text.
    std::string folder = (dataHome / "l10n").string();
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/en.json") << R"({"Todo": ""})";
    foundation::setTableFolderForTests(folder);
    foundation::setLanguageForTests("en");

    auto& editor = openNew();
    typeInto(editor.todos()[0], "Milk");
    // done() reports the refusal by returning false; nothing is stored or posted, the editor stays
    // open, and the typed row is kept.
    EXPECT_FALSE(editor.done());
    settle();
    EXPECT_TRUE(store->items().empty());
    EXPECT_EQ(freshPosts, 0);
    EXPECT_EQ(dismissals, 0);
    EXPECT_EQ(editor.todos()[0].text, "Milk");
}

// The delete button and the Cancel and Done labels must lie within 0 to 390. Each label must also
// be at least as wide as its word measured in the PingFang 17 font, with half a point of slack for
// rounding, so no word is clipped.
TEST_F(AddTodoListTest, ItsButtonsAreWholeAndInsideTheWindow) {
    auto& editor = openNew();
    const TodoItem row = editor.todos().at(0);
    auto remove = host->frame(ui::byId("todo.delete." + row.id.uuidString()));
    ASSERT_TRUE(remove);
    EXPECT_GE(remove->left(), 0);
    EXPECT_LE(remove->right(), 390);
    for (const char* key : {"Cancel", "Done"}) {
        const std::string word = foundation::localized(key);
        auto label = host->frame(ui::byText(word));
        ASSERT_TRUE(label) << key;
        double needed =
            ui::measureText(word, tallowmark::uiFont(tallowmark::fontPingFang17()), std::nullopt)
                .width();
        EXPECT_GE(label->width() + 0.5, needed) << key << " is cut short";
        EXPECT_GE(label->left(), 0) << key;
        EXPECT_LE(label->right(), 390) << key;
    }
}

// The sentence wraps to two lines or more: a document taller than 30 shows this, and a scroll bar
// maximum of 0 shows that no line is hidden. The YYTextView frame must also start no higher than
// its row's frame.
TEST_F(AddTodoListTest, ARowGrowsToShowEveryLineItsTextTakes) {
    auto& editor = openNew();
    const TodoItem row = editor.todos().at(0);
    typeInto(row, "Tickets, passports and the long list of the other things to remember");
    settle();
    host->finishAnimations();
    host->pump();
    auto editors = host->host().surface()->findChildren<QTextEdit*>();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_GT(editors[0]->document()->size().height(), 30) << "two lines or more";
    EXPECT_EQ(editors[0]->verticalScrollBar()->maximum(), 0) << "no line is scrolled out of sight";
    auto text = host->frame(ui::byId("YYTextView"));
    auto line = host->frame(editRow(row));
    ASSERT_TRUE(text && line);
    EXPECT_GE(text->top(), line->top()) << "the first line starts inside its row";
}

// Heights are clamped: empty text gives the floor of 20, and 3000 'w' characters at width 300 hit
// the cap of 100.
TEST_F(AddTodoListTest, RowHeightsStayBetweenTwentyAndAHundred) {
    EXPECT_DOUBLE_EQ(AddTodoList::rowHeight("", 300), 20);
    EXPECT_DOUBLE_EQ(AddTodoList::rowHeight(std::string(3000, 'w'), 300), 100);
}

}  // namespace
