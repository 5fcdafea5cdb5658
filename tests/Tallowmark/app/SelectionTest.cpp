// Bulk-edit mode: the Edit button, selection boxes, All, and the edit bar's buttons.

#include <gtest/gtest.h>

#include "Tallowmark/app/CheckBoxForSelect.hpp"
#include "Tallowmark/app/EditView.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "Tallowmark/share/SharePresenter.hpp"
#include "tests/Tallowmark/app/ConversationFixture.hpp"

namespace {

using tallowmark::AudioHelper;
using tallowmark::MemoItem;

// Bulk-edit mode is driven through the conversation fixture with three stored memos of kinds 1, 2
// and 6. Entering edit mode through nav.edit empties the selection. The selection is held both in
// the screen's editSelectArray and in AudioHelper's shared editSelectArray, as memo id strings in
// tap order. The edit bar's isCheck gates Share and Delete. Boxes, All, bubble taps and bulk
// deletion change the selection, and tests compare both arrays and the buttons' state after each
// step.
class SelectionTest : public apptest::ConversationFixture {
  protected:
    // Kept after store() so key(i) still gives the i-th stored memo's id after a deletion.
    std::vector<MemoItem> memos;

    void SetUp() override {
        ConversationFixture::SetUp();
        memos = {memo("1", "alpha", 1), memo("2", "beta", 2), memo("6", "gamma", 3)};
        store(memos);
        show();
    }
    std::string key(std::size_t i) const { return memos[i].id.uuidString(); }
    bool tapBox(std::size_t i) { return host->tap(ui::byId("select." + key(i))); }
    // Share and Delete are disabled exactly while the bar's isCheck is false (tapping them then
    // posts nothing, as ShareAndDeletePostTheirNotices shows).
    bool buttonsEnabled() const {
        // Also false when no child named editbar exists.
        auto* bar = screen->findChild<tallowmark::EditView>("editbar");
        return bar && bar->isCheck();
    }
    bool shareEnabled() const { return buttonsEnabled(); }
    bool deleteEnabled() const { return buttonsEnabled(); }
    void enterEditMode() {
        ASSERT_TRUE(host->tap(ui::byId("nav.edit")));
        ASSERT_TRUE(screen->isEdit());
    }
};

TEST_F(SelectionTest, EditModeShowsBoxesAndTheBarAndEmptiesTheSelection) {
    // A stale selection in the shared AudioHelper must be emptied by entering edit mode.
    AudioHelper::shared().setEditSelectArray({"left over"});
    enterEditMode();
    EXPECT_TRUE(host->exists(ui::byText("Done")));
    EXPECT_TRUE(host->exists(ui::byId("edit.bar")));
    EXPECT_FALSE(host->exists(ui::byId("composer")));
    EXPECT_TRUE(host->exists(ui::byId("select." + key(0))));
    EXPECT_TRUE(AudioHelper::shared().editSelectArray().empty());
    EXPECT_FALSE(shareEnabled());
    EXPECT_FALSE(deleteEnabled());

    // Leaving edit mode with one box on empties both arrays and brings back Edit and the composer.
    ASSERT_TRUE(tapBox(0));
    ASSERT_TRUE(host->tap(ui::byId("nav.edit")));
    EXPECT_FALSE(screen->isEdit());
    EXPECT_TRUE(host->exists(ui::byText("Edit")));
    EXPECT_TRUE(host->exists(ui::byId("composer")));
    EXPECT_FALSE(host->exists(ui::byId("edit.bar")));
    EXPECT_TRUE(screen->editSelectArray().empty());
    EXPECT_TRUE(AudioHelper::shared().editSelectArray().empty());
}

TEST_F(SelectionTest, SomeFollowTheTapsInOrderAndEnableTheButtons) {
    enterEditMode();
    ASSERT_TRUE(tapBox(0));  // A
    EXPECT_TRUE(shareEnabled());
    EXPECT_TRUE(deleteEnabled());
    ASSERT_TRUE(tapBox(1));  // B
    ASSERT_TRUE(tapBox(0));  // A off
    ASSERT_TRUE(tapBox(0));  // A on again
    // Selecting A, then B, then turning A off and on again gives [B, A]: a re-selected memo goes
    // to the end.
    EXPECT_EQ(screen->editSelectArray(), (std::vector<std::string>{key(1), key(0)}));
    EXPECT_EQ(AudioHelper::shared().editSelectArray(), screen->editSelectArray());

    // A tap on the bubble of a selected memo turns its box off.
    screen->tapTextBubble(memos[0]);
    host->pump();
    EXPECT_EQ(screen->editSelectArray(), std::vector<std::string>{key(1)});
    ASSERT_TRUE(tapBox(1));
    EXPECT_TRUE(screen->editSelectArray().empty());
    EXPECT_FALSE(shareEnabled());
    EXPECT_FALSE(deleteEnabled());
}

TEST_F(SelectionTest, AllSelectsEveryStoredMemoOnceAndAgainSelectsNone) {
    ASSERT_TRUE(host->type(ui::byId("search.field"), "alp"));
    ASSERT_TRUE(host->pressReturn(ui::byId("search.field")));
    ASSERT_EQ(shownTexts(), std::vector<std::string>{"alpha"});
    enterEditMode();
    // With one box on, the next All empties the selection rather than filling it.
    ASSERT_TRUE(tapBox(0));
    ASSERT_TRUE(host->tap(ui::byId("edit.all")));  // the bar believed something was selected
    EXPECT_TRUE(screen->editSelectArray().empty());
    EXPECT_FALSE(shareEnabled());

    // The search shows only alpha, yet All takes all three stored ids; a third tap empties the
    // selection again.
    ASSERT_TRUE(host->tap(ui::byId("edit.all")));
    EXPECT_EQ(screen->editSelectArray(), (std::vector<std::string>{key(0), key(1), key(2)}))
        << "memos hidden by the search are taken too, in the store's order";
    EXPECT_TRUE(shareEnabled());
    EXPECT_TRUE(deleteEnabled());

    ASSERT_TRUE(host->tap(ui::byId("edit.all")));
    EXPECT_TRUE(screen->editSelectArray().empty());
    EXPECT_FALSE(deleteEnabled());
}

TEST_F(SelectionTest, ShareAndDeletePostTheirNotices) {
    enterEditMode();
    std::vector<std::string> posted;
    foundation::Observers observers;
    // Each notice is recorded with its name and isCheck, which reads as false when the info is
    // absent.
    for (const char* name : {tallowmark::NotificationName::ShareCheckAllhNotificationName,
                             tallowmark::NotificationName::DeleteCheckAllhNotificationName})
        observers.observe(name, [&posted, name](const foundation::Notification& n) {
            const bool* isCheck = n.info<bool>("isCheck");
            posted.push_back(std::string(name) + (isCheck && *isCheck ? " true" : " false"));
        });
    ASSERT_TRUE(host->tap(ui::byId("edit.share")));
    EXPECT_TRUE(posted.empty()) << "disabled while nothing is selected";
    ASSERT_TRUE(tapBox(2));
    // Delete posts its notice when tapped, before its alert, and Cancel does not withdraw it; that
    // is why Delete comes before Share in the expected list.
    ASSERT_TRUE(host->tap(ui::byId("edit.delete")));
    EXPECT_TRUE(host->alertShown());
    ASSERT_TRUE(host->tapAlertButton("Cancel"));
    ASSERT_TRUE(host->tap(ui::byId("edit.share")));
    EXPECT_EQ(posted, (std::vector<std::string>{"DeleteCheckAllhNotificationName true",
                                                "ShareCheckAllhNotificationName true"}));
}

// What a bulk deletion took leaves the selection: Share and Delete go off with it, and a later
// pick starts from what is left.
TEST_F(SelectionTest, ABulkDeletionDropsTheDeletedMemosFromTheSelection) {
    enterEditMode();
    ASSERT_TRUE(tapBox(0));
    ASSERT_TRUE(tapBox(2));
    ASSERT_TRUE(host->tap(ui::byId("edit.delete")));
    // OK deletes alpha and gamma, which empties both arrays and turns the buttons off. Beta's box,
    // still key(1), then starts a new selection.
    ASSERT_TRUE(host->tapAlertButton("OK"));
    host->pump();
    ASSERT_EQ(shownTexts(), std::vector<std::string>{"beta"});
    EXPECT_TRUE(screen->editSelectArray().empty());
    EXPECT_TRUE(AudioHelper::shared().editSelectArray().empty());
    EXPECT_FALSE(shareEnabled());
    EXPECT_FALSE(deleteEnabled());

    ASSERT_TRUE(tapBox(1));
    EXPECT_EQ(screen->editSelectArray(), std::vector<std::string>{key(1)});
    EXPECT_TRUE(shareEnabled());
}

// In bulk-edit mode a tap on a voice or a reminder bubble selects its memo, as its box does;
// nothing plays and no editor opens.
TEST_F(SelectionTest, VoiceAndReminderBubblesSelectTheirMemoInEditMode) {
    MemoItem voice = memo("3", "Morning thoughts", 0);
    voice.address = "0:00:05";
    MemoItem reminder = memo("8", "Dentist", 0);
    reminder.address = "Tuesday 9:30  Never";
    // Inserted at the front, so key(0) is the reminder and key(1) the voice memo.
    memos.insert(memos.begin(), {reminder, voice});
    store(memos);
    show();
    enterEditMode();
    // Taps on the bubbles' texts select in tap order; nothing plays, and remind.done, the reminder
    // editor's control, never appears.
    ASSERT_TRUE(host->tap(ui::byText("Dentist")));
    ASSERT_TRUE(host->tap(ui::byText("Morning thoughts")));
    host->pump();
    EXPECT_EQ(screen->editSelectArray(), (std::vector<std::string>{key(0), key(1)}));
    EXPECT_FALSE(screen->isPlaying());
    EXPECT_FALSE(host->exists(ui::byId("remind.done")));
    EXPECT_TRUE(shareEnabled());
}

// A box scrolled far away and back shows its memo still selected, and the selection keeps the
// order in which it was made.
TEST_F(SelectionTest, ABoxBackOnScreenAfterALongScrollStillShowsItsSelection) {
    memos.clear();
    // Sixty memos make the list tall enough that a 20000-point wheel scroll takes the first rows
    // off screen.
    for (int i = 0; i < 60; ++i)
        memos.push_back(memo("1", "Memo " + std::to_string(i), i));
    store(memos);
    show();
    enterEditMode();
    ASSERT_TRUE(tapBox(1));
    ASSERT_TRUE(tapBox(0));
    const std::vector<std::string> chosen = {key(1), key(0)};
    ASSERT_EQ(screen->editSelectArray(), chosen);
    ASSERT_TRUE(host->wheel(ui::byId("memo.list"), 20000));
    host->pump();
    // The box being gone shows the row was released, so the two filled checkmarks found after
    // scrolling back are drawn anew.
    ASSERT_FALSE(host->exists(ui::byId("select." + key(0)))) << "scrolled off and let go";
    ASSERT_TRUE(host->wheel(ui::byId("memo.list"), -20000));
    host->pump();
    ASSERT_TRUE(host->exists(ui::byId("select." + key(0))));
    EXPECT_EQ(host->findAll(ui::byPicture("checkmark.circle.fill")).size(), 2u);
    EXPECT_EQ(screen->editSelectArray(), chosen);
    EXPECT_EQ(AudioHelper::shared().editSelectArray(), chosen);
}

// While the archive packs, its panel covers the whole window: the navigation bar's gear and Done
// do nothing. (Clicks without running the main queue, where the worker's outcome may wait.)
TEST_F(SelectionTest, TheArchivesProgressCoversTheNavigationBar) {
    // Pointer down and up with one update but no pump, so queued main-queue work, such as the
    // archive worker's outcome, cannot end the progress panel between clicks.
    auto clickHeld = [this](const std::string& id) {
        auto frame = host->frame(ui::byId(id));
        ASSERT_TRUE(frame) << id;
        host->host().pointerDown(frame->center());
        host->host().pointerUp(frame->center());
        host->host().update();
    };
    enterEditMode();
    ASSERT_TRUE(tapBox(0));
    clickHeld("edit.share");
    ASSERT_TRUE(host->exists(ui::byId("archive.progress")));
    clickHeld("nav.settings");
    clickHeld("nav.edit");
    EXPECT_FALSE(host->exists(ui::byId("settings")));
    EXPECT_TRUE(screen->isEdit());
    auto* sharing = screen->findChild<tallowmark::SharePresenter>("sharing");
    ASSERT_NE(sharing, nullptr);
    // Waits for the archive worker if one is running, then pumps so its outcome is handled and the
    // share screen opens.
    if (auto* job = sharing->archiveJob())
        job->waitForWorker();
    host->pump();
    EXPECT_FALSE(host->exists(ui::byId("archive.progress")));
    EXPECT_TRUE(host->exists(ui::byId("share.done"))) << "the archive is offered";
}

TEST(CheckBoxForSelectShape, RawTextsRoundTrip) {
    using Style = tallowmark::CheckBoxForSelect::CheckBoxStyle;
    // shapeFrom matches exactly and is case sensitive, so "Circle" gives nullopt. A default
    // style's checked symbol is checkmark.circle.fill, the picture counted in the scroll test.
    EXPECT_EQ(Style::shapeFrom("circle"), Style::CheckBoxShape::circle);
    EXPECT_EQ(Style::shapeFrom("square"), Style::CheckBoxShape::square);
    EXPECT_EQ(Style::shapeFrom("Circle"), std::nullopt);
    EXPECT_EQ(Style{}.symbolName(true), "checkmark.circle.fill");
    EXPECT_EQ(Style{Style::CheckBoxShape::square}.symbolName(false), "square");
}

}  // namespace
