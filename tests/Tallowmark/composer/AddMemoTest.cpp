/*
 * Drives the AddMemo composer on a 390-wide test host against a Memo store, typing into the editor
 * and tapping its send button. SetUp fixes the language and removes any stored memos and
 * review-counter keys from the standard preferences. It then builds a fresh store and composer and
 * records each AddTodoListFreshNotification. The ManualTime fixture lets a test move the clock
 * with advance, which drives the more panel's animation. TAP_TEXT_EDIT_Notification and TRASH_ITEM
 * are posted by hand to put the composer into edit mode or to report a deletion.
 */
#include "Tallowmark/composer/AddMemo.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/controls/TextEditor.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/ManualTime.hpp"

namespace {

using tallowmark::AddMemo;
using tallowmark::Memo;
using tallowmark::MemoItem;

const ui::Query kEditor = ui::byId("composer.editor");
const ui::Query kSend = ui::byId("composer.send");

class AddMemoTest : public testsupport::ManualTime {
  protected:
    std::unique_ptr<Memo> store;
    std::unique_ptr<ui::TestHost> host;
    AddMemo* composer = nullptr;
    foundation::Observers observers;
    std::vector<foundation::Notification> refreshes;

    void SetUp() override {
        ManualTime::SetUp();
        foundation::setLanguageForTests("en");
        auto& preferences = foundation::Preferences::standard();
        // The store key is removed so the new store starts empty, and the score keys so counting
        // starts from no count.
        preferences.remove(Memo::kStorageKey);
        preferences.remove("scoreCount");
        preferences.remove("scoreOK");
        store = std::make_unique<Memo>(tallowmark::FolderItem{});
        host = std::make_unique<ui::TestHost>(QSizeF(390, 200), ui::EdgeInsets{});
        // The composer is given the store by reference, and TearDown drops the host before the
        // store so the composer never outlives it.
        composer = &host->show<AddMemo>(AddMemo::Fields{},
                                        std::make_shared<tallowmark::LocationManager>(), *store);
        host->pump();
        observers.observe("AddTodoListFreshNotification",
                          [this](const foundation::Notification& n) { refreshes.push_back(n); });
    }
    void TearDown() override {
        host.reset();
        store.reset();
        ManualTime::TearDown();
    }

    void typeAndSend(const std::string& text) {
        ASSERT_TRUE(host->type(kEditor, text));
        ASSERT_TRUE(host->tap(kSend));
        host->pump();
    }
    // A send is counted once its memo is stored.
    std::optional<std::string> countOnceStored() {
        // flush and pump let the count, which is written once the memo is stored, reach the
        // preferences before it is read.
        foundation::Preferences::standard().flush();
        host->pump();
        return foundation::Preferences::standard().string("scoreCount");
    }
};

TEST_F(AddMemoTest, SendingAddsATextMemoAndClearsTheEditor) {
    typeAndSend("Call the plumber");
    ASSERT_EQ(store->items().size(), 1u);
    const MemoItem& memo = store->items()[0];
    EXPECT_EQ(memo.type, "1");
    EXPECT_EQ(memo.text, "Call the plumber");
    EXPECT_EQ(memo.fileName, "Call the plumber");
    // A plain text memo has one empty image entry and one empty tag entry, not empty lists.
    EXPECT_EQ(memo.image, std::vector<std::string>{""});
    EXPECT_EQ(memo.tag, std::vector<std::string>{""});
    EXPECT_EQ(memo.backgroundColor, "");
    EXPECT_EQ(memo.folderID, store->folder.id.uuidString());
    // Without a position, the coordinates are stored as the text "0".
    EXPECT_EQ(memo.latitude, "0");
    EXPECT_EQ(memo.longitude, "0");
    EXPECT_EQ(composer->textMemo(), "");
    EXPECT_EQ(host->textOf(kEditor), "");
    // With the editor empty again, the send button has no width and the more button is back.
    EXPECT_EQ(composer->saveButtonWidth(), 0);
    EXPECT_TRUE(composer->showMoreButton());
    // The keyboard is gone, so no room is kept for the to-do toggle.
    EXPECT_EQ(composer->todoButtonWidth(), 0);
    EXPECT_FALSE(host->exists(ui::byId("composer.todo")));
    ASSERT_EQ(refreshes.size(), 1u);
    ASSERT_NE(refreshes[0].info<std::string>("value1"), nullptr);
    EXPECT_EQ(*refreshes[0].info<std::string>("value1"), "");
    // With no count stored, a send stores "0", as the first row of the counter table below also
    // shows.
    EXPECT_EQ(countOnceStored(), "0");
}

// Another program holding the store's write lock (a backup, an sqlite3 shell) must not hold up a
// send: the send's bookkeeping goes to the store's writer with the memo, and is stored once the
// lock is gone, instead of failing on the main thread after it waited.
TEST_F(AddMemoTest, ASendBehindALockedStoreWaitsForNothingAndLosesNothing) {
    auto& preferences = foundation::Preferences::standard();
    ASSERT_TRUE(preferences.flush());
    const auto file = foundation::paths::dataDirectory() / "preferences.sqlite3";
    sqlite3* other = nullptr;
    // A second connection to the preferences file. BEGIN IMMEDIATE takes its write lock and holds
    // it until COMMIT.
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    typeAndSend("Call the plumber");
    // The memo is in the store at once, even though the preferences cannot be written.
    EXPECT_EQ(store->items().size(), 1u);
    EXPECT_FALSE(preferences.string("scoreCount")) << "counted once the memo is stored";
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Once the lock is released, the queued count is written.
    EXPECT_TRUE(preferences.flush());
    host->pump();
    EXPECT_EQ(preferences.string("scoreCount"), "0");
    EXPECT_TRUE(preferences.flush());
    // Reloads the preferences from disk, showing the count reached the file and was not only held
    // in memory.
    foundation::Preferences::resetStandardForTests();
    EXPECT_EQ(foundation::Preferences::standard().string("scoreCount"), "0");
}

TEST_F(AddMemoTest, RefusedRepeatLeavesTheTextInTheEditor) {
    typeAndSend("Water the fern");
    typeAndSend("the fern");  // contained in the last added text: refused
    EXPECT_EQ(store->items().size(), 1u);
    EXPECT_EQ(composer->textMemo(), "the fern");
    EXPECT_EQ(host->textOf(kEditor), "the fern");
    EXPECT_EQ(refreshes.size(), 1u);
    // A refused send drops focus even though its text stays.
    EXPECT_FALSE(composer->hasFocus());
}

// In to-do mode, where the store would take an empty list (it checks only the memo's text).
TEST_F(AddMemoTest, SendingNothingAddsNothing) {
    ASSERT_TRUE(host->focus(kEditor));
    host->pump();
    ASSERT_TRUE(host->tap(ui::byId("composer.todo")));
    ASSERT_TRUE(composer->isTodoMode());
    composer->send();  // the send button has no width while the editor is empty
    host->pump();
    // An empty to-do send adds neither a memo nor a refresh notice, and to-do mode is kept.
    EXPECT_TRUE(store->items().empty());
    EXPECT_TRUE(refreshes.empty());
    EXPECT_TRUE(composer->isTodoMode());
}

TEST_F(AddMemoTest, EditorGrowsWithItsTextAndStopsAtItsMaximum) {
    int previous = 0;
    // The height must never fall as lines are added, must stay within the composer's range, and
    // must reach the maximum by 40 lines.
    for (int lines : {1, 3, 5, 40}) {
        std::string text = "line";
        for (int i = 1; i < lines; ++i)
            text += "\nline";
        ASSERT_TRUE(host->clearText(kEditor));
        ASSERT_TRUE(host->type(kEditor, text));
        host->pump();
        int height = composer->textEHeight();
        EXPECT_GE(height, AddMemo::kMinEditorHeight) << lines;
        EXPECT_LE(height, AddMemo::kMaxEditorHeight) << lines;
        EXPECT_GE(height, previous) << lines;
        previous = height;
        auto frame = host->frame(kEditor);
        ASSERT_TRUE(frame.has_value());
        EXPECT_DOUBLE_EQ(frame->height(), height) << lines;
        auto whole = host->frame(ui::byId("composer"));
        ASSERT_TRUE(whole.has_value());
        // The composer's height is the editor plus 50 for the open more panel plus 20.
        EXPECT_DOUBLE_EQ(whole->height(), height + 50 + 20) << lines;
    }
    EXPECT_EQ(previous, AddMemo::kMaxEditorHeight);
}

TEST_F(AddMemoTest, EditorHeightFollowsTheWindowWidth) {
    const std::string paragraph =
        "A paragraph long enough to wrap into several lines in a narrow window and into fewer "
        "lines in a wide one, so that the editor's height depends on the width";
    // Resizing the host changes the editor's width, so the same text wraps into more lines at 320
    // than at 600.
    host->host().resize(QSizeF(320, 200));
    host->pump();
    ASSERT_TRUE(host->type(kEditor, paragraph));
    host->pump();
    int narrow = composer->textEHeight();

    host->host().resize(QSizeF(600, 200));
    host->pump();
    int wide = composer->textEHeight();
    EXPECT_LT(wide, narrow);
    auto frame = host->frame(kEditor);
    ASSERT_TRUE(frame.has_value());
    EXPECT_DOUBLE_EQ(frame->height(), wide);
    // As high as the same text typed anew at this width.
    ASSERT_TRUE(host->clearText(kEditor));
    ASSERT_TRUE(host->type(kEditor, paragraph));
    host->pump();
    EXPECT_EQ(composer->textEHeight(), wide);

    // Back at 320, the height returns to the first measure, so resizing back and forth does not
    // drift.
    host->host().resize(QSizeF(320, 200));
    host->pump();
    EXPECT_EQ(composer->textEHeight(), narrow);
}

TEST(AddMemoMeasure, ClampsToTheEditorRange) {
    ui::Font font = ui::Font::custom("PingFang SC", 17);
    std::string tall;
    for (int i = 0; i < 30; ++i)
        tall += "line\n";
    std::string threeLines = "one\ntwo\nthree";
    double threeHigh = ui::textHeight(threeLines, font, 300);
    // The three lines fall inside the range, so the three-line case below is not clamped.
    ASSERT_GT(threeHigh, 40);
    ASSERT_LT(threeHigh, 160);
    // Empty text and one line both get the minimum of 40.
    EXPECT_EQ(AddMemo::measureTextHeight("", 300), 40);
    EXPECT_EQ(AddMemo::measureTextHeight("one line", 300), 40);
    // As high as the editor needs to show the three lines whole: its margins above and below
    // count too.
    EXPECT_EQ(AddMemo::measureTextHeight(threeLines, 300),
              ui::textEditorHeight(threeLines, font, 300));
    EXPECT_GT(AddMemo::measureTextHeight(threeLines, 300), threeHigh);
    // 30 lines exceed the range and are clamped to 160.
    EXPECT_EQ(AddMemo::measureTextHeight(tall, 300), 160);
}

TEST_F(AddMemoTest, TodoModeTurnsLinesIntoRows) {
    ASSERT_TRUE(host->focus(kEditor));
    host->pump();
    ASSERT_TRUE(host->tap(ui::byId("composer.todo")));
    EXPECT_TRUE(composer->isTodoMode());
    EXPECT_TRUE(composer->hasFocus()) << "the keyboard stays";
    EXPECT_TRUE(host->exists(ui::byId("composer.todo")));
    // Empty lines are dropped, the line of spaces is kept as a row, and the trailing line feed
    // adds no row: three rows in all.
    typeAndSend("bread\n\n  \nbutter\n");
    ASSERT_EQ(store->items().size(), 1u);
    const MemoItem& memo = store->items()[0];
    EXPECT_EQ(memo.type, "7");
    EXPECT_EQ(memo.text, "Todo");
    EXPECT_EQ(memo.backgroundColor, "#5856D6");
    ASSERT_EQ(memo.todoList.size(), 3u);
    EXPECT_EQ(memo.todoList[0].text, "bread");
    EXPECT_EQ(memo.todoList[1].text, "  ");
    EXPECT_EQ(memo.todoList[2].text, "butter");
    for (const auto& row : memo.todoList) {
        EXPECT_EQ(row.title, "");
        EXPECT_FALSE(row.isCheck);
    }
    EXPECT_FALSE(composer->isTodoMode());
    EXPECT_EQ(refreshes.size(), 1u);
}

TEST_F(AddMemoTest, EditModeReplacesTheMemoKeepingItsIdentity) {
    typeAndSend("First draft");
    MemoItem original = store->items()[0];
    // The tag is changed in the store so the edit can be seen to keep it.
    original.tag = {"Tag_Book"};
    store->setItems({original});
    host->pump();
    refreshes.clear();
    // This notice puts the memo's text in the editor and makes the composer edit that memo.
    foundation::NotificationCenter::defaultCenter().post("TAP_TEXT_EDIT_Notification", {},
                                                         foundation::UserInfo{{"memo", original}});
    host->pump();
    EXPECT_EQ(composer->textMemo(), "First draft");
    ASSERT_TRUE(host->focus(kEditor));
    host->pump();
    EXPECT_FALSE(host->exists(ui::byId("composer.todo")));  // no to-do toggle while editing
    EXPECT_EQ(composer->todoButtonWidth(), 0);
    ASSERT_TRUE(host->type(kEditor, ", revised"));
    ASSERT_TRUE(host->tap(kSend));
    host->pump();
    ASSERT_EQ(store->items().size(), 1u);
    const MemoItem& edited = store->items()[0];
    // Same id, creation date and tag, and still one memo: the send replaced the memo instead of
    // adding one.
    EXPECT_EQ(edited.id, original.id);
    EXPECT_EQ(edited.createDate, original.createDate);
    EXPECT_EQ(edited.tag, original.tag);
    EXPECT_EQ(edited.text, "First draft, revised");
    EXPECT_EQ(edited.fileName, "First draft, revised");
    EXPECT_TRUE(composer->textItem().text.empty());
    // Editing posts no AddTodoListFreshNotification.
    EXPECT_TRUE(refreshes.empty());
}

TEST_F(AddMemoTest, TodoModeWithOnlyLineFeedsAddsAnEmptyList) {
    ASSERT_TRUE(host->focus(kEditor));
    host->pump();
    ASSERT_TRUE(host->tap(ui::byId("composer.todo")));
    // Only line feeds: every line is empty and dropped, yet a to-do memo is still stored, with an
    // empty list.
    typeAndSend("\n\n\n");
    ASSERT_EQ(store->items().size(), 1u);
    EXPECT_EQ(store->items()[0].type, "7");
    EXPECT_TRUE(store->items()[0].todoList.empty());
}

TEST_F(AddMemoTest, ClearingTheEditorLeavesEditMode) {
    typeAndSend("Original");
    MemoItem original = store->items()[0];
    foundation::NotificationCenter::defaultCenter().post("TAP_TEXT_EDIT_Notification", {},
                                                         foundation::UserInfo{{"memo", original}});
    host->pump();
    ASSERT_EQ(composer->textItem().id, original.id);
    // Emptying the editor ends edit mode, so the next send adds a new memo.
    ASSERT_TRUE(host->clearText(kEditor));
    host->pump();
    EXPECT_TRUE(composer->textItem().text.empty());
    typeAndSend("Something new");
    ASSERT_EQ(store->items().size(), 2u);
    // New memos go first, so the new one is at index 0 and the unchanged original at 1.
    EXPECT_EQ(store->items()[0].text, "Something new");
    EXPECT_EQ(store->items()[1].id, original.id);
    EXPECT_EQ(store->items()[1].text, "Original");
}

TEST_F(AddMemoTest, DeletingAnyMemoEmptiesTheEditorAndEndsEditing) {
    typeAndSend("Being edited");
    typeAndSend("Someone else");
    ASSERT_EQ(store->items().size(), 2u);
    MemoItem edited = store->items()[1];
    MemoItem other = store->items()[0];
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post("TAP_TEXT_EDIT_Notification", {}, foundation::UserInfo{{"memo", edited}});
    host->pump();
    ASSERT_EQ(composer->textMemo(), "Being edited");
    // The deleted memo is not the one being edited, yet the editor is emptied and edit mode ends.
    center.post("TRASH_ITEM", {}, foundation::UserInfo{{"memo", other}});
    host->pump();
    EXPECT_EQ(composer->textMemo(), "");
    EXPECT_TRUE(composer->textItem().text.empty());
    typeAndSend("Fresh");
    EXPECT_EQ(store->items().size(), 3u) << "a new memo, not an update of the edited one";
    // Newest first: "Fresh", "Someone else", then the untouched "Being edited".
    EXPECT_EQ(store->items()[2].text, "Being edited");
}

TEST_F(AddMemoTest, DeletedMemoBeingEditedIsDropped) {
    typeAndSend("Soon gone");
    MemoItem memo = store->items()[0];
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post("TAP_TEXT_EDIT_Notification", {}, foundation::UserInfo{{"memo", memo}});
    host->pump();
    center.post("TRASH_ITEM");  // without user info: ignored
    host->pump();
    EXPECT_EQ(composer->textMemo(), "Soon gone");
    center.post("TRASH_ITEM", {}, foundation::UserInfo{{"memo", memo}});
    host->pump();
    EXPECT_EQ(composer->textMemo(), "");
    EXPECT_TRUE(composer->textItem().text.empty());
}

// Gone without a deletion notice (a sync replaced the collection): the edit brings it back
// neither as an update nor as a new memo, and the composer leaves edit mode.
TEST_F(AddMemoTest, AnEditedMemoGoneFromTheStoreIsNotBroughtBack) {
    typeAndSend("Soon replaced");
    MemoItem memo = store->items()[0];
    foundation::NotificationCenter::defaultCenter().post("TAP_TEXT_EDIT_Notification", {},
                                                         foundation::UserInfo{{"memo", memo}});
    host->pump();
    // The memo leaves the store without any TRASH_ITEM notice.
    store->setItems({});
    typeAndSend(" again");
    EXPECT_TRUE(store->items().empty());
    EXPECT_TRUE(composer->textItem().text.empty());
    EXPECT_EQ(composer->textMemo(), "");
}

TEST_F(AddMemoTest, NoRoomIsKeptForTheTodoToggleWithoutFocus) {
    // Text is set and cleared without focus; the composer never gains focus here.
    composer->setTextMemo("draft");
    host->pump();
    composer->setTextMemo("");
    host->pump();
    EXPECT_FALSE(composer->hasFocus());
    EXPECT_EQ(composer->todoButtonWidth(), 0);
    // 390 − 18 − 40: none of the editor's width goes to the toggle.
    EXPECT_DOUBLE_EQ(host->frame(kEditor)->width(), 390 - 18 - 40);
    ASSERT_TRUE(host->focus(kEditor));
    host->pump();
    // With focus, 30 is set aside for the toggle and the toggle is shown.
    EXPECT_EQ(composer->todoButtonWidth(), 30);
    EXPECT_TRUE(host->exists(ui::byId("composer.todo")));
}

TEST_F(AddMemoTest, MorePanelStartsOpenAndToggles) {
    EXPECT_TRUE(host->exists(ui::byId("composer.More_Rec")));
    EXPECT_TRUE(host->exists(ui::byPicture("More_Down")));
    auto panelButton = host->frame(ui::byId("composer.More_Rec"));
    ASSERT_TRUE(panelButton.has_value());
    // The open panel's button row is 30 high.
    EXPECT_DOUBLE_EQ(panelButton->height(), 30);
    ASSERT_TRUE(host->tap(ui::byId("composer.more")));
    EXPECT_FALSE(host->exists(ui::byId("composer.More_Rec")));
    EXPECT_TRUE(host->exists(ui::byPicture("More_Up")));
    EXPECT_EQ(composer->editChangeHeight(), 0);
    EXPECT_EQ(composer->moreViewHeight(), 0);
    // The bar slides down with the default animation (an ease-in-out of 0.35 s).
    const double open = 40 + 50 + 20, closed = 40 + 20;
    auto composerHeight = [this] { return host->frame(ui::byId("composer"))->height(); };
    EXPECT_DOUBLE_EQ(composerHeight(), open) << "nothing moved yet";
    // Half of the 0.35 s in, the height lies strictly between the two ends.
    advance(0.175);
    host->pump();
    EXPECT_GT(composerHeight(), closed + 1);
    EXPECT_LT(composerHeight(), open - 1);
    // 0.375 s in all, past the animation's end, so the height has reached the closed value.
    advance(0.2);
    host->pump();
    EXPECT_DOUBLE_EQ(composerHeight(), closed);
    ASSERT_TRUE(host->tap(ui::byId("composer.more")));
    EXPECT_TRUE(host->exists(ui::byId("composer.More_Rec")));
    // Reopening sets the panel height back to 50, and the bar slides through the same in-between
    // heights.
    EXPECT_EQ(composer->editChangeHeight(), 50);
    advance(0.175);
    host->pump();
    EXPECT_GT(composerHeight(), closed + 1);
    EXPECT_LT(composerHeight(), open - 1);
}

TEST_F(AddMemoTest, ReviewCounterCountsUpToItsThreshold) {
    struct Case {
        std::optional<std::string> stored;
        bool scoreOK;
        std::optional<std::string> after;
        bool asksForReview;
    };
    // Each case stores a count, or none, and the scoreOK flag, bumps once, then checks the stored
    // text and whether ShowScoreView was posted. Below 4 the count goes up by one. At a reading of
    // 4 or more the text is left as it is and a review is asked for. With scoreOK set, nothing
    // changes.
    const Case cases[] = {
        {std::nullopt, false, "0", false},
        {"2", false, "3", false},
        {"3", false, "4", false},
        {"4", false, "4", true},
        {"2", true, "2", false},
        // A text is read by its leading number, 0 when it has none.
        {"x", false, "1", false},
        {"", false, "1", false},
        {"4abc", false, "4abc", true},
        {" +2 apples", false, "3", false},
        {"-7", false, "-6", false},
        {"99999999999999999999", false, "99999999999999999999", true},
    };
    int asks = 0;
    // Counts every ShowScoreView notice posted during a bump.
    observers.observe("ShowScoreView", [&](const foundation::Notification&) { ++asks; });
    auto& preferences = foundation::Preferences::standard();
    for (const Case& c : cases) {
        // Reset for each case, so each case counts only its own asks.
        asks = 0;
        if (c.stored) {
            preferences.setString("scoreCount", *c.stored);
        } else {
            preferences.remove("scoreCount");
        }
        preferences.setBoolean("scoreOK", c.scoreOK);
        composer->bumpScoreCount();
        EXPECT_EQ(preferences.string("scoreCount"), c.after) << c.stored.value_or("none");
        EXPECT_EQ(asks, c.asksForReview ? 1 : 0) << c.stored.value_or("none");
    }
}

}  // namespace
