/*
 * Tests ReminderSchedule's pure helpers, its save path, and the reminder editor and bubble built
 * on them. The free tests check how a chosen date and repeat index become a calendar trigger and a
 * label. The fixture, built on notifytest::CenterFixture, installs its centre as the schedule's,
 * records each save's outcome and counts fresh posts, so a test sees both what reached the store
 * and which requests are pending. ReminderEditorTest adds a tall TestHost and clears the editor
 * hooks, row editor and preview maker on teardown. Its tests open the real editor from the
 * composer or a RemindCell and check what Done and Cancel leave behind.
 */
#include "Tallowmark/composer/ReminderSchedule.hpp"

#include <gtest/gtest.h>

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/app/ScreenConnections.hpp"
#include "Tallowmark/bubbles/PreviewLink.hpp"
#include "Tallowmark/bubbles/RemindCell.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/composer/AddRemindView.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/MemoBuilder.hpp"
#include "support/PrivateSessionBus.hpp"
#include "tests/platform/notify/CenterFixture.hpp"

namespace {

namespace Schedule = tallowmark::ReminderSchedule;
using foundation::Date;
using notifytest::localDate;
using tallowmark::AddMemo;
using tallowmark::AddRemindView;
using tallowmark::Memo;
using tallowmark::MemoItem;

// 2024-05-06 is a Monday; the manual clock starts there at 12:00 UTC.
TEST(ReminderTrigger, EachRepeatMatchesTheChosenDatesParts) {
    // The zone is fixed first, because the trigger's components are taken from the date in local
    // time.
    foundation::useTimeZoneForTests("UTC");
    // Adds 3 hours, 25 minutes and 42 seconds to the base; the seconds never appear in any
    // trigger's components.
    Date chosen = Date::fromUnix(1714996800.0 + 3 * 3600 + 25 * 60 + 42);  // 15:25:42
    struct Case {
        std::int64_t index;
        notify::MatchComponents components;
        bool repeats;
    };
    // Index 0 matches the full date down to the minute, once. Indexes 1 to 5 repeat, each matching
    // fewer leading parts, and index 3 also sets the last component to 2. Indexes 6 and 7 give the
    // same one-off components as 0.
    const Case cases[] = {
        {0, {2024, 5, 6, 15, 25, {}, {}}, false},  {1, {{}, {}, {}, {}, 25, {}, {}}, true},
        {2, {{}, {}, {}, 15, 25, {}, {}}, true},   {3, {{}, {}, {}, 15, 25, {}, 2}, true},
        {4, {{}, {}, 6, 15, 25, {}, {}}, true},    {5, {{}, 5, 6, 15, 25, {}, {}}, true},
        {6, {2024, 5, 6, 15, 25, {}, {}}, false},  {7, {2024, 5, 6, 15, 25, {}, {}}, false},
        {8, {2024, 5, 6, 15, 25, {}, {}}, false},   // outside the table: once
        {-3, {2024, 5, 6, 15, 25, {}, {}}, false},  // outside the table: once
    };
    for (const Case& c : cases) {
        notify::CalendarTrigger trigger = Schedule::trigger(chosen, c.index);
        // Components are compared as a whole, so a part set that should be empty fails the case.
        EXPECT_EQ(trigger.components, c.components) << c.index;
        EXPECT_EQ(trigger.repeats, c.repeats) << c.index;
    }
}

TEST(ReminderTrigger, ADailyReminderKeepsItsLocalTimeAcrossADaylightSavingChange) {
    foundation::useTimeZoneForTests("Europe/Berlin");
    Date chosen = localDate(2024, 3, 30, 9, 0);  // the clocks go forward that night
    // Index 2 matches hour and minute only, so the next date is found by local time.
    notify::CalendarTrigger daily = Schedule::trigger(chosen, 2);
    auto next = daily.nextDate(chosen);
    ASSERT_TRUE(next);
    EXPECT_EQ(notifytest::localText(*next), "2024-03-31 09:00:00");
    // The night loses an hour, so the next 09:00 comes 23 hours, not 24, after the chosen date.
    EXPECT_DOUBLE_EQ(next->unixTime() - chosen.unixTime(), 23 * 3600);
    // UTC is restored for the tests that follow.
    foundation::useTimeZoneForTests("UTC");
}

TEST(ReminderLabel, DateTextTwoBlanksAndTheRepeatName) {
    foundation::useTimeZoneForTests("UTC");
    foundation::useLocaleForTests("en_US");
    foundation::setLanguageForTests("en");
    Date chosen = Date::fromUnix(1714996800.0 + 3 * 3600 + 25 * 60);
    const std::string date = Schedule::reminderDateText(chosen);
    // The date text is checked by substring, since its exact layout comes from the locale's
    // formatter.
    EXPECT_NE(date.find("Monday, May 6, 2024"), std::string::npos) << date;
    EXPECT_NE(date.find("3:25"), std::string::npos) << date;
    // A label is the date text, two spaces, then the localized repeat name; an index outside the
    // table, such as 99, names "Never".
    EXPECT_EQ(Schedule::label(chosen, 2), date + "  " + foundation::localized("Daily"));
    EXPECT_EQ(Schedule::label(chosen, 7), date + "  " + foundation::localized("Weekends"));
    EXPECT_EQ(Schedule::label(chosen, 99), date + "  " + foundation::localized("Never"));
}

class ReminderScheduleTest : public notifytest::CenterFixture {
  protected:
    std::unique_ptr<Memo> store;
    // Outcomes passed to the callback of the latest save call; save clears it first.
    std::vector<Schedule::Outcome> outcomes;
    int freshPosts = 0;
    foundation::Observers observers;

    void SetUp() override {
        CenterFixture::SetUp();
        foundation::setLanguageForTests("en");
        store = std::make_unique<Memo>(tallowmark::FolderItem{});
        // Reminders scheduled through the schedule go to the fixture's centre; TearDown clears
        // this before the centre goes away.
        Schedule::setNotificationCenter(center.get());
        observers.observe(tallowmark::NotificationName::AddTodoListFreshNotification,
                          [this](const foundation::Notification&) { ++freshPosts; });
    }
    void TearDown() override {
        Schedule::setNotificationCenter(nullptr);
        store.reset();
        CenterFixture::TearDown();
    }
    // The draft is a title, a second text, a date and a repeat index; the memo passed marks an
    // edit when it is not a fresh one. settle lets the centre answer and the callback run.
    Schedule::Outcome save(const Schedule::Draft& draft, const MemoItem& memoItem = MemoItem{}) {
        outcomes.clear();
        Schedule::save(draft, memoItem, *store, *center, [this](Schedule::Outcome o) {
            // The store is touched on the main thread only.
            EXPECT_TRUE(foundation::MainQueue::isMainThread());
            outcomes.push_back(o);
        });
        settle();
        // Exactly one callback per save. If none came, nothingToSave is returned so the test fails
        // on this check rather than reading an empty vector.
        EXPECT_EQ(outcomes.size(), 1u);
        return outcomes.empty() ? Schedule::Outcome::nothingToSave : outcomes.back();
    }
    // Returns the first memo of type "8" in the store, or null when there is none.
    const MemoItem* storedReminder() const {
        for (const MemoItem& memo : store->items())
            if (memo.type == "8")
                return &memo;
        return nullptr;
    }
};

TEST_F(ReminderScheduleTest, ANewReminderIsOneRequestNamedAsItsMemo) {
    Date at = localDate(2024, 5, 7, 9, 30);
    ASSERT_EQ(save({"Call Bo", "", at, 2}), Schedule::Outcome::added);
    const MemoItem* memo = storedReminder();
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->text, "Call Bo");
    // The repeat index is stored as given, and the label goes into the address field.
    EXPECT_EQ(memo->remindRepeate, 2);
    EXPECT_EQ(memo->remindDate, at);
    EXPECT_EQ(memo->address, Schedule::label(at, 2));
    EXPECT_EQ(memo->tag, std::vector<std::string>{""});
    // Adding posts one fresh notice.
    EXPECT_EQ(freshPosts, 1);
    auto pending = center->pendingRequests();
    ASSERT_EQ(pending.size(), 1u);
    // The request is named by the memo's id, so an edit can replace it.
    EXPECT_EQ(pending[0].identifier, memo->id.uuidString());
    // The title, an empty subtitle from the empty second text, and the sound "dd3.wav".
    EXPECT_EQ(pending[0].content, (notify::Content{"Call Bo", "", "dd3.wav"}));
    EXPECT_EQ(pending[0].trigger, Schedule::trigger(at, 2));
    EXPECT_TRUE(pending[0].trigger.repeats);
}

TEST_F(ReminderScheduleTest, AnEmptyTitleSchedulesAndChangesNothing) {
    ASSERT_EQ(save({"", "", localDate(2024, 5, 7, 9, 30), 0}), Schedule::Outcome::nothingToSave);
    // An empty title touches neither the centre nor the store.
    EXPECT_TRUE(center->pendingRequests().empty());
    EXPECT_TRUE(store->items().empty());
}

TEST_F(ReminderScheduleTest, EditingReplacesUnderTheSameIdKeepingTagAndFavourite) {
    ASSERT_EQ(save({"Call Bo", "bring keys", localDate(2024, 5, 7, 9, 30), 2}),
              Schedule::Outcome::added);
    MemoItem tagged = *storedReminder();
    tagged.tag = {"Tag_Phone"};
    tagged.isFavourite = true;
    // The tag and favourite are put into the store directly, so the edit below has something to
    // keep.
    store->setItems({tagged});
    freshPosts = 0;

    Date later = localDate(2024, 5, 8, 18, 0);
    // The second draft text becomes both the memo's file name and the request's subtitle, as the
    // checks below show.
    ASSERT_EQ(save({"Call Bo back", tagged.fileName, later, 0}, tagged),
              Schedule::Outcome::updated);
    ASSERT_EQ(store->items().size(), 1u);
    const MemoItem& edited = store->items()[0];
    EXPECT_EQ(edited.id, tagged.id);
    EXPECT_EQ(edited.text, "Call Bo back");
    EXPECT_EQ(edited.fileName, "bring keys");
    EXPECT_EQ(edited.tag, std::vector<std::string>{"Tag_Phone"});
    EXPECT_TRUE(edited.isFavourite);
    EXPECT_EQ(freshPosts, 0);
    auto pending = center->pendingRequests();
    // The edit replaces the request under the same identifier instead of adding a second one.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].identifier, tagged.id.uuidString());
    EXPECT_EQ(pending[0].content.title, "Call Bo back");
    EXPECT_EQ(pending[0].content.subtitle, "bring keys");
    EXPECT_EQ(pending[0].trigger, Schedule::trigger(later, 0));
}

// A one-off time already past is kept as the user wrote it; the old time no longer rings.
TEST_F(ReminderScheduleTest, AnEditToAPassedTimeIsSavedAndItsOldRequestWithdrawn) {
    Date at = localDate(2024, 5, 7, 9, 30);
    ASSERT_EQ(save({"Call Bo", "", at, 2}), Schedule::Outcome::added);
    MemoItem memo = *storedReminder();

    Date past = localDate(2024, 5, 1, 8, 0);
    // A one-off date already past gives updatedTimePassed, and the memo still takes the new text
    // and date.
    ASSERT_EQ(save({"Too late", "", past, 0}, memo), Schedule::Outcome::updatedTimePassed);
    ASSERT_EQ(store->items().size(), 1u);
    EXPECT_EQ(storedReminder()->id, memo.id);
    EXPECT_EQ(storedReminder()->text, "Too late");
    EXPECT_EQ(storedReminder()->remindDate, past);
    EXPECT_TRUE(center->pendingRequests().empty());

    // Moving the clock to the old time presents nothing, because the old request was withdrawn.
    advanceTo(at);
    EXPECT_TRUE(delegate.presented.empty());
}

// The editor starts at the current minute, which has begun already: nothing can ring for it,
// and the memo is still there.
TEST_F(ReminderScheduleTest, AReminderForTheCurrentMinuteIsSavedWithoutARequest) {
    // The current minute has already begun, so the outcome is addedTimePassed, and the add still
    // posts fresh once.
    ASSERT_EQ(save({"Right now", "", Date::now(), 0}), Schedule::Outcome::addedTimePassed);
    ASSERT_TRUE(storedReminder());
    EXPECT_EQ(storedReminder()->text, "Right now");
    EXPECT_TRUE(center->pendingRequests().empty());
    EXPECT_EQ(freshPosts, 1);
}

// The store refuses a reminder with the same date and repeat as the one added just before.
TEST_F(ReminderScheduleTest, ARefusedNewReminderLeavesNoRequestBehind) {
    Date at = localDate(2024, 5, 7, 9, 30);
    ASSERT_EQ(save({"First", "", at, 0}), Schedule::Outcome::added);
    // Same date and repeat as the reminder just added: refused, with only the first reminder's
    // request pending.
    ASSERT_EQ(save({"Second", "", at, 0}), Schedule::Outcome::refusedByStore);
    ASSERT_EQ(store->items().size(), 1u);
    auto pending = center->pendingRequests();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].identifier, store->items()[0].id.uuidString());
    EXPECT_EQ(freshPosts, 1);
}

TEST_F(ReminderScheduleTest, AReminderDeletedWhileEditedLeavesNoRequestBehind) {
    ASSERT_EQ(save({"Call Bo", "", localDate(2024, 5, 7, 9, 30), 0}), Schedule::Outcome::added);
    MemoItem memo = *storedReminder();
    // The reminder vanishes from the store before the edit is saved.
    store->setItems({});
    EXPECT_EQ(save({"Edited", "", localDate(2024, 5, 7, 10, 0), 0}, memo),
              Schedule::Outcome::refusedByStore);
    // The refused edit also leaves the original request withdrawn: nothing is pending.
    EXPECT_TRUE(center->pendingRequests().empty());
}

TEST_F(ReminderScheduleTest, ARepeatingReminderFiresAsADesktopNotificationAtItsMinute) {
    Date at = localDate(2024, 5, 6, 12, 30);
    // Index 1 matches the minute only, so the reminder rings each hour at that minute.
    ASSERT_EQ(save({"Stretch", "", at, 1}), Schedule::Outcome::added);
    advanceTo(at);
    // The ring reaches the fixture's desktop notification server with the title as summary and
    // plays the reminder's sound.
    ASSERT_TRUE(waitForNotifyCalls(1));
    EXPECT_EQ(server.calls()[0].summary, "Stretch");
    EXPECT_EQ(sounds, std::vector<std::string>{"dd3.wav"});
    // Hourly: the next one an hour later, under the same identifier.
    EXPECT_EQ(center->nextDeliveryDate(storedReminder()->id.uuidString()),
              localDate(2024, 5, 6, 13, 30));
}

// The editor, opened from a reminder bubble, on a private bus.
class ReminderEditorTest : public ReminderScheduleTest {
  protected:
    std::unique_ptr<ui::TestHost> host;
    void SetUp() override {
        ReminderScheduleTest::SetUp();
        // Tall enough for the whole reminder sheet.
        host = std::make_unique<ui::TestHost>(QSizeF(390, 844));
    }
    void TearDown() override {
        host.reset();
        tallowmark::AddMemo::editors() = {};
        tallowmark::Main::rowEditor() = nullptr;
        tallowmark::setPreviewMaker(nullptr);
        ReminderScheduleTest::TearDown();
    }
};

// From the composer's reminder entry, as the user goes: the centre is asked for permission, the
// editor opens at the current minute, and Done keeps the reminder and says it will not ring.
TEST_F(ReminderEditorTest, AReminderForNowIsSavedAndTheWindowSaysItsTimeHasPassed) {
    // Screens are connected before the composer is shown, so its reminder entry opens the real
    // editor with a remind.done button.
    tallowmark::connectScreens();
    host->show<AddMemo>(AddMemo::Fields{}, std::make_shared<tallowmark::LocationManager>(), *store);
    host->host().makeForeground();
    host->pump();
    ASSERT_TRUE(host->tap(ui::byId("composer.More_Remind")));
    // Each poll pumps the host, so the permission answer and the editor that follows it can both
    // arrive.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        host->pump();
        return host->exists(ui::byId("remind.done"));
    }));
    // Only the title is typed; the date stays at the current minute the editor started with.
    ASSERT_TRUE(host->type(ui::byId("remind.title"), "Stand up"));
    ASSERT_TRUE(host->tap(ui::byId("remind.done")));
    settle();
    host->pump();

    ASSERT_TRUE(host->alertShown());
    EXPECT_EQ(host->alertTitle(), "This time has passed");
    // The editor closes, and the alert stays to say the time has passed.
    EXPECT_FALSE(host->exists(ui::byId("remind.done")));
    ASSERT_TRUE(storedReminder());
    EXPECT_EQ(storedReminder()->text, "Stand up");
    EXPECT_TRUE(center->pendingRequests().empty());
}

// The bubble's picture is drawn as the asset is, like the voice bubble's, not in the reminder's
// colour.
TEST_F(ReminderEditorTest, TheBubblesPictureIsNotTinted) {
    ASSERT_EQ(save({"Water plants", "balcony", localDate(2024, 5, 7, 9, 30), 4}),
              Schedule::Outcome::added);
    host->show<tallowmark::RemindCell>(
        tallowmark::RemindCell::Inputs{*storedReminder(), store.get(), false}, false);
    host->pump();
    auto picture = host->frame(ui::byPicture("Search_Remaind"));
    ASSERT_TRUE(picture);
    QImage shot = host->snapshot();
    QColor tint = ui::Color::named("Reminder_Color").resolve();
    QColor label = ui::Color::label().resolve();
    // Two colours count as near when their channel differences sum to less than 60.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue()) <
               60;
    };
    int tinted = 0, drawn = 0;
    // Clipped to the snapshot, so pixel reads stay inside the image.
    QRect area = picture->toAlignedRect().intersected(shot.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            tinted += near(shot.pixelColor(x, y), tint);
            drawn += near(shot.pixelColor(x, y), label);
        }
    // No pixel of the picture is in the reminder colour, while more than 20 are in the label
    // colour.
    EXPECT_EQ(tinted, 0);
    EXPECT_GT(drawn, 20) << "the picture is drawn";
}

TEST_F(ReminderEditorTest, TheBubbleOpensTheEditorOnTheStoredReminder) {
    ASSERT_EQ(save({"Water plants", "balcony", localDate(2024, 5, 7, 9, 30), 4}),
              Schedule::Outcome::added);
    MemoItem memo = *storedReminder();
    host->show<tallowmark::RemindCell>(tallowmark::RemindCell::Inputs{memo, store.get(), false},
                                       false);
    host->pump();
    EXPECT_TRUE(host->exists(ui::byText("Water plants")));
    // The bubble shows the label saved in the address field.
    EXPECT_TRUE(host->exists(ui::byText(memo.address)));
    ASSERT_TRUE(host->tap(ui::byText("Water plants")));
    ASSERT_TRUE(host->exists(ui::byId("remind.done")));
    // The editor opens on the stored repeat: index 4 shows as "Monthly".
    EXPECT_TRUE(host->exists(ui::byText(foundation::localized("Monthly"))));

    ASSERT_TRUE(host->clearText(ui::byId("remind.title")));
    ASSERT_TRUE(host->type(ui::byId("remind.title"), "Water all plants"));
    ASSERT_TRUE(host->tap(ui::byId("remind.done")));
    settle();
    host->pump();
    EXPECT_FALSE(host->exists(ui::byId("remind.done")));
    ASSERT_EQ(store->items().size(), 1u);
    EXPECT_EQ(store->items()[0].text, "Water all plants");
    // The second text and the repeat survive the edit, and the request keeps its identifier with
    // the new title.
    EXPECT_EQ(store->items()[0].fileName, "balcony");
    EXPECT_EQ(store->items()[0].remindRepeate, 4);
    auto pending = center->pendingRequests();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].identifier, memo.id.uuidString());
    EXPECT_EQ(pending[0].content.title, "Water all plants");
}

// An edit dates the reminder anew: it goes where that date places it at once, the place the next
// start gives it too.
TEST_F(ReminderEditorTest, AnEditedReminderTakesTheOrderTheNextStartShows) {
    ASSERT_EQ(save({"Water plants", "balcony", localDate(2024, 5, 7, 9, 30), 4}),
              Schedule::Outcome::added);
    MemoItem reminder = *storedReminder();
    // The reminder is dated ten minutes ago and the note one minute ago, so the note is the newer
    // of the two before the edit.
    reminder.createDate = Date::fromUnix(Date::now().unixTime() - 600);
    MemoItem note = testsupport::memoOf("1", "Newer note", Date::now().unixTime() - 60);
    store->setItems({note, reminder});
    host->show<tallowmark::RemindCell>(tallowmark::RemindCell::Inputs{reminder, store.get(), false},
                                       false);
    host->pump();
    ASSERT_TRUE(host->tap(ui::byText("Water plants")));
    ASSERT_TRUE(host->clearText(ui::byId("remind.title")));
    ASSERT_TRUE(host->type(ui::byId("remind.title"), "Water all plants"));
    ASSERT_TRUE(host->tap(ui::byId("remind.done")));
    settle();
    host->pump();

    std::vector<std::string> shown;
    for (const MemoItem& memo : store->items())
        shown.push_back(memo.text);
    // The edit dates the reminder anew, moving it ahead of the note.
    EXPECT_EQ(shown, (std::vector<std::string>{"Water all plants", "Newer note"}));
    // Preferences are flushed so a newly made Memo over the same folder reads the saved order.
    ASSERT_TRUE(foundation::Preferences::standard().flush());
    Memo restarted(tallowmark::FolderItem{});
    std::vector<std::string> afterRestart;
    for (const MemoItem& memo : restarted.items())
        afterRestart.push_back(memo.text);
    // The restarted store shows the same order as the live one.
    EXPECT_EQ(afterRestart, shown);
}

TEST_F(ReminderEditorTest, ARepeatOutsideTheTableShowsAndSchedulesAsNever) {
    MemoItem memo = testsupport::memoOf("8", "Odd");
    memo.remindRepeate = 42;
    memo.remindDate = localDate(2024, 5, 7, 9, 30);
    store->setItems({memo});
    auto& editor = host->show<AddRemindView>(AddRemindView::Inputs{.memoList = store.get()}, memo,
                                             memo.remindDate);
    host->pump();
    // A stored repeat of 42 lies outside the table, so the editor shows index 0.
    EXPECT_EQ(editor.repeatIndex(), 0);
    EXPECT_TRUE(host->exists(ui::byText(foundation::localized("Never"))));
    editor.saveReminder();
    settle();
    auto pending = center->pendingRequests();
    ASSERT_EQ(pending.size(), 1u);
    // Saving schedules a one-off request and stores the repeat as 0.
    EXPECT_FALSE(pending[0].trigger.repeats);
    EXPECT_EQ(store->items()[0].remindRepeate, 0);
}

TEST_F(ReminderEditorTest, TheSheetTitleStaysOnOneLineBetweenItsButtons) {
    MemoItem memo = testsupport::memoOf("8", "Stretch");
    memo.remindDate = localDate(2024, 5, 7, 9, 30);
    host->show<AddRemindView>(AddRemindView::Inputs{.memoList = store.get()}, memo,
                              memo.remindDate);
    host->pump();
    auto title = host->frame(ui::byText(foundation::localized("Reminder")));
    auto cancel = host->frame(ui::byId("remind.cancel"));
    ASSERT_TRUE(title && cancel);
    // One line of the title is shorter than the buttons' 30-point row; a wrapped title is not.
    EXPECT_LE(title->height(), cancel->height());
    // The title starts to the right of the Cancel button.
    EXPECT_GT(title->left(), cancel->right());
}

TEST_F(ReminderEditorTest, CancelChangesNeitherStoreNorRequests) {
    ASSERT_EQ(save({"Call Bo", "", localDate(2024, 5, 7, 9, 30), 2}), Schedule::Outcome::added);
    MemoItem memo = *storedReminder();
    auto before = center->pendingRequests();
    bool dismissed = false;
    host->show<AddRemindView>(
        AddRemindView::Inputs{.memoList = store.get(), .dismiss = [&] { dismissed = true; }}, memo,
        memo.remindDate);
    host->pump();
    // The typed text must not reach the store; only Cancel is asserted.
    host->type(ui::byId("remind.title"), " changed");
    ASSERT_TRUE(host->tap(ui::byId("remind.cancel")));
    settle();
    EXPECT_TRUE(dismissed);
    // Cancel runs the dismiss action and leaves the requests and the stored memo exactly as they
    // were.
    EXPECT_EQ(center->pendingRequests(), before);
    EXPECT_EQ(*storedReminder(), memo);
}

}  // namespace
