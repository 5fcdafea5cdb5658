// The conversation's rows swiped to the left: the four buttons, what each one does by memo
// kind, the rename alert, the tag picker, and rows closing one another, on scroll and by time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/app/ScreenConnections.hpp"
#include "Tallowmark/bubbles/PreviewLink.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/feedback/Feedback.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/ManualTime.hpp"
#include "support/MemoBuilder.hpp"

namespace {

using tallowmark::Main;
using tallowmark::Memo;
using tallowmark::MemoItem;
namespace Names = tallowmark::NotificationName;

// Drives the conversation screen through a TestHost on a manual clock. Each test stores memos
// under Memo::kStorageKey, shows Main and swipes a row left by dragging at a point on it. It then
// taps the revealed buttons or waits. Results are read from the screen's memo list (items() for
// the store, itemsTemp for the shown order), from frames and texts the host finds by id or
// picture, and from notices of two names collected in `posted`. kButtons holds the four button
// pictures in their left-to-right order.
const char* const kButtons[] = {"Left_Tag", "Left_Edit", "Left_Delete", "Left_Share"};

// Derives from ManualTime, so advance() moves the time the screen sees; the three-second
// auto-close test relies on that.
class RowActionsTest : public testsupport::ManualTime {
  protected:
    // Replaced by each show() call and reset in TearDown.
    std::unique_ptr<ui::TestHost> host;
    // Points into host's shown Main, so it is valid only until the next show() or TearDown.
    Main* screen = nullptr;
    foundation::Observers observers;
    // Filled by the observers set in SetUp; tests that loop over cases clear it before each one.
    std::vector<foundation::Notification> posted;

    void SetUp() override {
        ManualTime::SetUp();
        // A fixed zone keeps any time derived from memo timestamps the same on every machine.
        setenv("TZ", "UTC", 1);
        foundation::setLanguageForTests("en");
        // Drops a collection left by an earlier test, so only show() decides what Main loads.
        foundation::Preferences::standard().remove(Memo::kStorageKey);
        // Records every post of the composer's edit notice or of a rename, so the Edit tests can
        // tell which path a button took.
        for (const char* name : {Names::TAP_TEXT_EDIT_Notification, Names::RECORD_RENAME})
            observers.observe(name,
                              [this](const foundation::Notification& n) { posted.push_back(n); });
    }
    void TearDown() override {
        // The hook set in EditButtonActsByMemoKindAfterItsHaptic captures that test's locals by
        // reference; clearing it keeps later tests from calling into them.
        Main::rowEditor() = nullptr;
        host.reset();
        ManualTime::TearDown();
    }
    // Writes the memos before Main is created, so the screen starts from exactly this collection;
    // calling it again builds a fresh window and screen, as the per-case loops do.
    void show(const std::vector<MemoItem>& memos) {
        foundation::Preferences::standard().setData(Memo::kStorageKey,
                                                    tallowmark::encodeMemoItems(memos));
        host = std::make_unique<ui::TestHost>();
        screen = &host->show<Main>();
        // The window is brought forward and pumped so rows have frames before any drag looks them
        // up.
        host->host().makeForeground();
        host->pump();
    }
    // Each minute steps 60 s back from kStartWallTime, so memo(...,1) is one minute older than
    // memo(...,0).
    static MemoItem memo(const std::string& type, const std::string& text, int minutesAgo = 0) {
        return testsupport::memoOf(type, text, kStartWallTime - 60.0 * minutesAgo);
    }
    // A point on the row of the memo shown at `index`, right of its kind marker.
    QPointF rowPoint(int index) {
        // itemsTemp is the list as shown, so `index` counts visible rows; if the row has no frame,
        // the point returned is the origin.
        const MemoItem& m = screen->memoList().itemsTemp[index];
        auto frame = host->frame(ui::byId("row." + m.id.uuidString()));
        return frame ? QPointF(300, frame->bottom() - 20) : QPointF();
    }
    // A negative dx drags left, which is the opening direction; animations are then settled and
    // the host pumped, so the row rests open or closed before any check.
    void swipeRow(int index, double dx) {
        QPointF from = rowPoint(index);
        host->dragAt(from, from + QPointF(dx, 0));
        host->finishAnimations();
        host->pump();
    }
    // nth(row) takes the row-th match of the picture, so row 1 means the second such button found.
    ui::Query button(const char* picture, int row = 0) { return ui::byPicture(picture).nth(row); }
    double buttonLeft(const char* picture, int row = 0) {
        auto frame = host->frame(button(picture, row));
        // -1 when the button has no frame.
        return frame ? frame->left() : -1;
    }
    // Whether the row's buttons show, once every motion has ended.
    bool rowOpen(int row = 0) {
        host->finishAnimations();
        host->pump();
        // A closed row keeps the Share button's left edge at x 390 or further right, so any left
        // edge below 390 counts as open.
        return buttonLeft("Left_Share", row) < 390;
    }
    // Reads items(), the stored collection, unlike rowPoint's shown list.
    const MemoItem& stored(int index = 0) { return screen->memoList().items()[index]; }
};

// Share, the rightmost, centres at 390 - 30 = 360 and Tag at 390 - 210 = 180: four 60-point
// columns from 150 to 390. The loop checks that centres strictly increase and that no button
// passes the right edge.
TEST_F(RowActionsTest, SwipedRowShowsTagEditDeleteShareInColumnsOfSixty) {
    show({memo("3", "Voice"), memo("1", "Text", 1)});
    EXPECT_FALSE(rowOpen(0));
    swipeRow(0, -120);
    ASSERT_TRUE(rowOpen(0));
    double previous = 0;
    for (const char* picture : kButtons) {
        auto frame = host->frame(button(picture));
        ASSERT_TRUE(frame) << picture;
        EXPECT_GT(frame->center().x(), previous);
        EXPECT_LE(frame->right(), 390.5);
        previous = frame->center().x();
    }
    EXPECT_NEAR(host->frame(button("Left_Share"))->center().x(), 390 - 30, 1);
    EXPECT_NEAR(host->frame(button("Left_Tag"))->center().x(), 390 - 210, 1);
    // Pictures of kinds other than text sit 9 points lower than a text memo's.
    auto voice = host->frame(button("Left_Tag", 0));
    swipeRow(1, -120);
    auto text = host->frame(button("Left_Tag", 1));
    ASSERT_TRUE(voice && text);
    auto voiceRow = host->frame(ui::byId("row.body." + stored(0).id.uuidString()));
    auto textRow = host->frame(ui::byId("row.body." + stored(1).id.uuidString()));
    EXPECT_FALSE(rowOpen(0));  // opening the second closed the first
    ASSERT_TRUE(voiceRow && textRow);
    // The voice row's Tag picture centres 9 points below its row body, and the text row's sits
    // level, each within 0.6.
    EXPECT_NEAR(voice->center().y() - voiceRow->center().y(), 9, 0.6);
    EXPECT_NEAR(text->center().y() - textRow->center().y(), 0, 0.6);
}

// A 15-point drag snaps back while 60 points opens the row. After 2.9 s it is still open, and once
// 3.1 s have passed it has closed.
TEST_F(RowActionsTest, ShortDragClosesAndOpenRowClosesAfterThreeSeconds) {
    show({memo("1", "Short")});
    swipeRow(0, -15);
    EXPECT_FALSE(rowOpen());
    swipeRow(0, -60);
    ASSERT_TRUE(rowOpen());
    advance(2.9);
    host->pump();
    EXPECT_TRUE(rowOpen());
    advance(0.2);
    host->pump();
    host->finishAnimations();
    host->pump();
    EXPECT_FALSE(rowOpen());
}

TEST_F(RowActionsTest, ScrollingTheListClosesAnOpenRowWithinOnePoll) {
    std::vector<MemoItem> memos;
    // Thirty text memos one minute apart make the list long enough to scroll.
    for (int i = 0; i < 30; ++i)
        memos.push_back(memo("1", "Memo " + std::to_string(i), i));
    show(memos);
    advance(1.0);
    swipeRow(0, -80);
    ASSERT_TRUE(rowOpen());
    // A 60-point wheel scroll; the one-second advance after it gives the screen's periodic check
    // time to see the scroll and close the row.
    ASSERT_TRUE(host->wheel(ui::byId("memo.list"), 60));
    advance(1.0);
    host->pump();
    host->finishAnimations();
    host->pump();
    EXPECT_FALSE(rowOpen());
}

TEST_F(RowActionsTest, EditButtonActsByMemoKindAfterItsHaptic) {
    // Outcomes: composer means a text-edit notice carrying the memo plus the composer filled with
    // its text. renameAlert means the Name alert with the text in its field. editor means the
    // rowEditor hook's view and editTodoItem being set. nothing means none of these. Every kind,
    // even one with no action, gives the same error haptic.
    enum class Outcome { composer, renameAlert, editor, nothing };
    struct Case {
        const char* type;
        Outcome outcome;
    };
    // Kinds 3, 2, 4 and 6 rename, 7 and 8 go to the editor hook, 1 goes to the composer and 5 does
    // nothing.
    const Case cases[] = {{"1", Outcome::composer},    {"3", Outcome::renameAlert},
                          {"2", Outcome::renameAlert}, {"4", Outcome::renameAlert},
                          {"6", Outcome::renameAlert}, {"7", Outcome::editor},
                          {"8", Outcome::editor},      {"5", Outcome::nothing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<std::string> editorFor;
        // Stands in for the editor with a text view that names the memo, so its presence can be
        // queried.
        Main::rowEditor() = [&](ui::View&, const MemoItem& m, Memo&, const ui::DismissAction&) {
            editorFor.push_back(m.text);
            return ui::Text("Editor of " + m.text);
        };
        posted.clear();
        show({memo(c.type, std::string("Kind ") + c.type)});
        swipeRow(0, -100);
        // Created just before the tap, so the requests it holds come from the Edit button.
        feedback::Recorder recorder;
        ASSERT_TRUE(host->tap(button("Left_Edit")));
        host->pump();
        EXPECT_EQ(recorder.requests(),
                  std::vector{feedback::Request::ofNotification(feedback::Notification::error)});
        const std::string text = std::string("Kind ") + c.type;
        EXPECT_EQ(!posted.empty() && posted[0].name == Names::TAP_TEXT_EDIT_Notification,
                  c.outcome == Outcome::composer);
        EXPECT_EQ(host->alertShown(), c.outcome == Outcome::renameAlert);
        EXPECT_EQ(host->exists(ui::byText("Editor of " + text)), c.outcome == Outcome::editor);
        EXPECT_EQ(screen->editTodoItem().has_value(), c.outcome == Outcome::editor);
        if (c.outcome == Outcome::composer) {
            const auto* sent = posted[0].info<MemoItem>("memo");
            ASSERT_NE(sent, nullptr);
            EXPECT_EQ(sent->id, stored().id);
            ASSERT_NE(screen->composer(), nullptr);
            EXPECT_EQ(screen->composer()->textMemo(), text);
        }
        if (c.outcome == Outcome::renameAlert) {
            EXPECT_EQ(host->alertTitle(), "Name");
            EXPECT_EQ(host->textOf(ui::byId("alert.field")), text);
        }
        // In every case the row closes after the button is used.
        EXPECT_FALSE(rowOpen());
    }
}

TEST_F(RowActionsTest, RenameStoresOnlyTheNewTextOnTheMemoAsItIsNow) {
    show({memo("3", "Old name"), memo("1", "Other", 1)});
    swipeRow(0, -100);
    ASSERT_TRUE(host->tap(button("Left_Edit")));
    host->pump();
    ASSERT_TRUE(host->alertShown());
    // While the alert is up, the memo is tagged.
    MemoItem tagged = stored(0);
    tagged.tag = {"Tag_Star"};
    screen->memoList().updateMemo(stored(0), tagged);
    host->pump();
    ASSERT_TRUE(host->clearText(ui::byId("alert.field")));
    ASSERT_TRUE(host->typeInAlert("New name"));
    ASSERT_TRUE(host->tapAlertButton("OK"));
    host->pump();
    // The result is the tagged memo with only its text replaced, and the other memo stays
    // untouched.
    MemoItem expected = tagged;
    expected.text = "New name";
    EXPECT_EQ(stored(0), expected);
    EXPECT_EQ(stored(1).text, "Other");
}

TEST_F(RowActionsTest, RenameWithAnEmptyNameOrAGoneMemoChangesNothing) {
    show({memo("2", "Caption"), memo("1", "Other", 1)});
    const auto before = screen->memoList().items();
    swipeRow(0, -100);
    ASSERT_TRUE(host->tap(button("Left_Edit")));
    host->pump();
    // Confirming an empty field leaves the collection equal to before.
    ASSERT_TRUE(host->clearText(ui::byId("alert.field")));
    ASSERT_TRUE(host->tapAlertButton("OK"));
    host->pump();
    EXPECT_EQ(screen->memoList().items(), before);
    // Removes the memo the alert was for. A rename posted afterwards finds nothing to change, so
    // the remaining "Other" keeps its text.
    screen->memoList().removeItem(0);
    host->pump();
    foundation::NotificationCenter::defaultCenter().post(Names::RECORD_RENAME,
                                                         std::string("Late name"));
    host->pump();
    ASSERT_EQ(screen->memoList().items().size(), 1u);
    EXPECT_EQ(stored(0).text, "Other");
}

// With the program's own editors connected, a reminder's row edits in the reminder editor and a
// to-do list's in the to-do editor.
TEST_F(RowActionsTest, ConnectedEditorsOpenForRemindersAndToDoLists) {
    // Installs the program's real editors and preview maker; the end of the test puts both back.
    tallowmark::connectScreens();
    // Each kind is recognised by a control that only its editor has.
    const std::pair<const char*, const char*> cases[] = {{"8", "remind.done"}, {"7", "todo.done"}};
    for (auto [type, control] : cases) {
        SCOPED_TRACE(type);
        show({memo(type, "Edit me")});
        swipeRow(0, -100);
        ASSERT_TRUE(host->tap(button("Left_Edit")));
        host->pump();
        EXPECT_TRUE(host->exists(ui::byId(control)));
    }
    // Restores empty editors and no preview maker, so later tests get the screens without them.
    tallowmark::AddMemo::editors() = {};
    tallowmark::setPreviewMaker(nullptr);
}

TEST_F(RowActionsTest, DeleteAndShareHandTheMemoToTheirScreens) {
    show({memo("1", "First"), memo("7", "List", 1)});
    // Delete on row 1 only marks the memo and raises the alert. The count stays 2 until the
    // deletion is confirmed, and Cancel ends it.
    swipeRow(1, -100);
    ASSERT_TRUE(host->tap(button("Left_Delete", 1)));
    EXPECT_EQ(screen->editMemoItem().id, stored(1).id);
    EXPECT_TRUE(screen->isShowDeleteAlert());
    EXPECT_EQ(screen->memoList().items().size(), 2u);  // nothing deleted before confirming
    ASSERT_TRUE(host->tapAlertButton("Cancel"));
    swipeRow(0, -100);
    ASSERT_TRUE(host->tap(button("Left_Share", 0)));
    host->pump();
    ASSERT_TRUE(host->exists(ui::byId("share.done"))) << "the share sheet opens";
    auto shared = host->textOf(ui::byId("share.item"));
    ASSERT_TRUE(shared);
    // The shared text ends with "--", a newline, and the memo's text.
    EXPECT_TRUE(shared->ends_with("--\nFirst")) << *shared;
    ASSERT_TRUE(host->tap(ui::byId("share.done")));
    // Closing the share screen leaves row 0 closed.
    EXPECT_FALSE(rowOpen(0));
}

TEST_F(RowActionsTest, TagButtonOpensThePickerWhichSetsAndClearsTheTag) {
    show({memo("1", "Tag me")});
    swipeRow(0, -100);
    ASSERT_TRUE(host->tap(button("Left_Tag")));
    host->pump();
    ASSERT_TRUE(host->exists(ui::byId("tag.Tag_Coffee")));
    // The tag.lit. prefix marks the memo's current tag: Tag_Blank before any choice, Tag_Coffee
    // after it.
    EXPECT_TRUE(host->exists(ui::byId("tag.lit.Tag_Blank")));
    ASSERT_TRUE(host->tap(ui::byId("tag.Tag_Coffee")));
    host->pump();
    EXPECT_EQ(stored().tag, std::vector<std::string>{"Tag_Coffee"});
    EXPECT_TRUE(host->exists(ui::byId("tag.lit.Tag_Coffee")));
    ASSERT_TRUE(host->tap(ui::byId("tag.Tag_Blank")));
    host->pump();
    // Choosing Tag_Blank stores a list holding one empty string, not an empty list.
    EXPECT_EQ(stored().tag, std::vector<std::string>{""});
    EXPECT_TRUE(host->exists(ui::byId("tag.close")));  // a choice leaves the picker open
    ASSERT_TRUE(host->tap(ui::byId("tag.close")));
    host->pump();
    EXPECT_FALSE(host->exists(ui::byId("tag.Tag_Coffee")));
    // Closing the picker also clears tagMemoItem.
    EXPECT_FALSE(screen->tagMemoItem().has_value());
}

// A tag set from the row while its text is open in the composer stays when the text is sent.
TEST_F(RowActionsTest, ATagSetWhileTheTextIsEditedStaysWhenItIsSent) {
    show({memo("1", "Buy bread")});
    // Tapping the text opens it in the composer. The tag set from the row meanwhile must survive
    // the send that writes the edited text.
    ASSERT_TRUE(host->tap(ui::byText("Buy bread")));
    host->pump();
    ASSERT_EQ(screen->composer()->textMemo(), "Buy bread");
    swipeRow(0, -100);
    ASSERT_TRUE(host->tap(button("Left_Tag")));
    host->pump();
    ASSERT_TRUE(host->tap(ui::byId("tag.Tag_Coffee")));
    ASSERT_TRUE(host->tap(ui::byId("tag.close")));
    host->pump();
    ASSERT_TRUE(host->type(ui::byId("composer.editor"), " and milk"));
    ASSERT_TRUE(host->tap(ui::byId("composer.send")));
    host->pump();
    ASSERT_EQ(screen->memoList().items().size(), 1u);
    EXPECT_EQ(stored().text, "Buy bread and milk");
    EXPECT_EQ(stored().tag, std::vector<std::string>{"Tag_Coffee"});
}

// Stored or synced collections can hold two memos with one identifier: the one the user edits
// or renames is the one changed, and the other keeps its text.
TEST_F(RowActionsTest, EditingOneOfTwoMemosSharingAnIdentifierChangesOnlyThatOne) {
    MemoItem first = memo("1", "First copy");
    MemoItem second = memo("1", "Second copy", 1);
    // Both memos share one id. Only the tapped second memo changes, and the first stays equal to
    // what was stored.
    second.id = first.id;
    show({first, second});
    ASSERT_TRUE(host->tap(ui::byText("Second copy")));
    host->pump();
    ASSERT_EQ(screen->composer()->textMemo(), "Second copy");
    ASSERT_TRUE(host->type(ui::byId("composer.editor"), " edited"));
    ASSERT_TRUE(host->tap(ui::byId("composer.send")));
    host->pump();
    ASSERT_EQ(screen->memoList().items().size(), 2u);
    EXPECT_EQ(stored(0), first);
    EXPECT_EQ(stored(1).text, "Second copy edited");
    EXPECT_TRUE(host->exists(ui::byText("First copy")));
    EXPECT_TRUE(host->exists(ui::byText("Second copy edited")));
}

TEST_F(RowActionsTest, RenamingOneOfTwoMemosSharingAnIdentifierRenamesOnlyThatOne) {
    MemoItem first = memo("3", "Morning call");
    MemoItem second = memo("3", "Evening call", 1);
    second.id = first.id;
    show({first, second});
    auto frame = host->frame(ui::byText("Evening call"));
    ASSERT_TRUE(frame);
    // Drags at the row found by its text rather than through swipeRow, because rowPoint looks rows
    // up by id and both rows share it.
    QPointF from(300, frame->center().y());
    host->dragAt(from, from + QPointF(-100, 0));
    host->finishAnimations();
    host->pump();
    // Left_Edit of row 1, the "Evening call" memo.
    ASSERT_TRUE(host->tap(button("Left_Edit", 1)));
    host->pump();
    ASSERT_TRUE(host->alertShown());
    ASSERT_TRUE(host->clearText(ui::byId("alert.field")));
    ASSERT_TRUE(host->typeInAlert("Late call"));
    ASSERT_TRUE(host->tapAlertButton("OK"));
    host->pump();
    ASSERT_EQ(screen->memoList().items().size(), 2u);
    EXPECT_EQ(stored(0), first);
    EXPECT_EQ(stored(1).text, "Late call");
}

TEST_F(RowActionsTest, MemoWithoutTagEntryReadsUntaggedAndTakesATag) {
    MemoItem bare = memo("1", "No tag list");
    // With an empty tag list, the picker lights Tag_Blank, and a choice is stored as a one-item
    // list.
    bare.tag.clear();
    show({bare});
    swipeRow(0, -100);
    ASSERT_TRUE(host->tap(button("Left_Tag")));
    host->pump();
    EXPECT_TRUE(host->exists(ui::byId("tag.lit.Tag_Blank")));
    ASSERT_TRUE(host->tap(ui::byId("tag.Tag_Run")));
    host->pump();
    EXPECT_EQ(stored().tag, std::vector<std::string>{"Tag_Run"});
}

TEST_F(RowActionsTest, ATapOnAnotherRowClosesTheOpenOne) {
    show({memo("1", "Upper"), memo("1", "Lower", 1)});
    swipeRow(0, -100);
    ASSERT_TRUE(rowOpen(0));
    // With a row open, a tap on another row's text only closes the open row; the composer is not
    // asked to edit "Lower".
    ASSERT_TRUE(host->tap(ui::byText("Lower")));
    host->finishAnimations();
    host->pump();
    EXPECT_FALSE(rowOpen(0));
    EXPECT_TRUE(posted.empty());  // the tap closed rows instead of editing "Lower"
}

}  // namespace
