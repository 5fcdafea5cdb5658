/*
 * Drives the memo composer through the default notification centre and its tap targets, checking
 * that each launcher notice, panel entry and authorization answer opens the right editor, alert or
 * notice. The fixture replaces the composer's to-do and reminder editors with labelled texts.
 * These record the store they were handed, and the to-do one keeps its dismiss action so a test
 * can close it. SetUp fixes the language and a position before the composer is shown, brought to
 * the foreground and pumped. TearDown destroys the host before the store and empties the editor
 * hooks, so no replacement outlives the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Tallowmark/bridges/LocationManager.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/composer/ReminderSchedule.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/location/PositionSource.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/host/Notice.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/ManualTime.hpp"
#include "support/PrivateSessionBus.hpp"

namespace {

using tallowmark::AddMemo;
using tallowmark::Memo;
using tallowmark::MemoItem;

// The editors stand in as labelled texts, so a test sees which one the composer presented, with
// which store, and can close it as the editor would.
class ComposerEventsTest : public testsupport::ManualTime {
  protected:
    // Owned here and passed to the composer by reference, so it must outlive the host; TearDown
    // resets the host first.
    std::unique_ptr<Memo> store;
    std::unique_ptr<ui::TestHost> host;
    AddMemo* composer = nullptr;
    foundation::Observers observers;
    // Collects every RECORD_START notice seen after SetUp registers the observer, so only notices
    // caused by a test's own taps are counted.
    std::vector<foundation::Notification> recordStarts;
    // Set by the replacement editors when presented; tests compare them with store.get() to prove
    // the composer hands over its own store.
    Memo* todoEditorStore = nullptr;
    Memo* remindEditorStore = nullptr;
    // Taken from the to-do editor when it is presented; calling it is how a test closes that
    // editor.
    ui::DismissAction closeTodoEditor;

    void SetUp() override {
        ManualTime::SetUp();
        foundation::setLanguageForTests("en");
        // Set before the position source is reset, so the source built after the reset starts from
        // this position rather than one left by an earlier test.
        setenv("TALLOWMARK_POSITION", "48.8584,2.2945", 1);
        location::PositionSource::resetForTests();
        AddMemo::editors().todoList = [this](ui::View&, Memo& memoList,
                                             const ui::DismissAction& dismiss) {
            todoEditorStore = &memoList;
            closeTodoEditor = dismiss;
            return ui::Text("To-do editor");
        };
        // This replacement ignores its dismiss action; tests close the reminder editor with a
        // second granted authorization instead.
        AddMemo::editors().remind = [this](ui::View&, Memo& memoList, const ui::DismissAction&) {
            remindEditorStore = &memoList;
            return ui::Text("Reminder editor");
        };
        store = std::make_unique<Memo>(tallowmark::FolderItem{});
        host = std::make_unique<ui::TestHost>(QSizeF(390, 300), ui::EdgeInsets{});
        AddMemo::Fields fields;
        // Starts with the attachment panel showing, so its More_ entries can be tapped and the
        // picker test has a true flag to clear.
        fields.isShowAddMoreView = true;
        composer =
            &host->show<AddMemo>(fields, std::make_shared<tallowmark::LocationManager>(), *store);
        host->host().makeForeground();
        host->pump();
        // Registered after the first pump, so nothing the composer posts while first appearing is
        // counted.
        observers.observe("RECORD_START",
                          [this](const foundation::Notification& n) { recordStarts.push_back(n); });
    }
    void TearDown() override {
        host.reset();
        store.reset();
        // Empties the hooks so no later test presents an editor whose closure captures this
        // destroyed fixture.
        AddMemo::editors() = {};
        location::PositionSource::resetForTests();
        unsetenv("TALLOWMARK_POSITION");
        ManualTime::TearDown();
    }
    // Posts with an empty object. Several tests check the composer straight after posting, without
    // pumping, so those handlers act during the post itself.
    static void post(const std::string& name, foundation::UserInfo info = {}) {
        foundation::NotificationCenter::defaultCenter().post(name, {}, std::move(info));
    }
};

TEST_F(ComposerEventsTest, LauncherActionsOpenTheirEditorsOrThePrompt) {
    post("TodoActionNotificationName");
    host->pump();
    // The to-do notice turns the hidden flag on and, after the pump, the editor is on screen with
    // the fixture's store.
    EXPECT_TRUE(composer->todoListHidden());
    EXPECT_TRUE(host->exists(ui::byText("To-do editor")));
    EXPECT_EQ(todoEditorStore, store.get());
    // The editor closes itself, which turns the flag back off.
    closeTodoEditor();
    host->pump();
    EXPECT_FALSE(composer->todoListHidden());
    EXPECT_FALSE(host->exists(ui::byText("To-do editor")));

    // The location notice opens a prompt titled "Location" with a "Remark" entry.
    post("LocationActionNotificationName");
    host->pump();
    ASSERT_TRUE(host->alertShown());
    EXPECT_EQ(host->alertTitle(), "Location");
    EXPECT_TRUE(host->exists(ui::byText("Remark")));
    // Location updates start as soon as the prompt opens.
    EXPECT_TRUE(composer->locationManager()->isUpdating());
    // Cancel closes the prompt so no alert is left for TearDown.
    ASSERT_TRUE(host->tapAlertButton("Cancel"));
}

TEST_F(ComposerEventsTest, MorePanelEntriesDoWhatTheySay) {
    // Tapping the record entry posts exactly one RECORD_START whose "value1" is an empty string.
    ASSERT_TRUE(host->tap(ui::byId("composer.More_Rec")));
    host->pump();
    ASSERT_EQ(recordStarts.size(), 1u);
    const std::string* value = recordStarts[0].info<std::string>("value1");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, "");
    // The notice carries the composer itself as its object; std::any_cast throws if a different
    // type was stored, which fails the test.
    EXPECT_EQ(std::any_cast<const void*>(recordStarts[0].object),
              static_cast<const void*>(composer));

    ASSERT_TRUE(host->tap(ui::byId("composer.More_Todo")));
    host->pump();
    EXPECT_TRUE(host->exists(ui::byText("To-do editor")));
    // The to-do editor is closed again so the location tap below is not covered by it.
    closeTodoEditor();
    host->pump();

    // Updates are stopped first, so seeing them running after the tap proves the entry restarted
    // them.
    composer->locationManager()->stopUpdatingLocation();
    ASSERT_TRUE(host->tap(ui::byId("composer.More_Location")));
    host->pump();
    ASSERT_TRUE(host->alertShown());
    EXPECT_EQ(host->alertTitle(), "Location");
    EXPECT_TRUE(composer->locationManager()->isUpdating()) << "asking restarts the updates";
    ASSERT_TRUE(host->tapAlertButton("Cancel"));
}

TEST_F(ComposerEventsTest, ReminderEditorOpensOnlyWhenNotificationsAreAllowed) {
    // A refusal leaves the reminder flag off, opens no editor and shows a notice instead.
    composer->handleAuthorization(false);
    host->pump();
    EXPECT_FALSE(composer->isShowRemindView());
    EXPECT_FALSE(host->exists(ui::byText("Reminder editor")));
    EXPECT_EQ(ui::shownNotice(host->host()),
              "Reminders need a notification service, and none answers on this desktop")
        << "the bell says why nothing opens";

    composer->handleAuthorization(true);
    host->pump();
    // A grant presents the reminder editor with the fixture's store.
    EXPECT_TRUE(host->exists(ui::byText("Reminder editor")));
    EXPECT_EQ(remindEditorStore, store.get());
    // A second "remind" while it is open closes it.
    composer->handleAuthorization(true);
    host->pump();
    EXPECT_FALSE(host->exists(ui::byText("Reminder editor")));
}

// The reminder entry asks the centre reminders are scheduled with; without a notification
// service on the bus it refuses, and no editor opens.
TEST_F(ComposerEventsTest, TheReminderEntryOpensNothingWhenTheCentreRefuses) {
    // A centre that cannot reach any service: a connection named "no-bus", its own store file in
    // the test's temp folder, and no watching of the system clock.
    notify::NotificationCenter::Options options;
    options.storeFile = std::filesystem::path(testing::TempDir()) / "refusing-reminders.sqlite3";
    options.connection = QDBusConnection(QStringLiteral("no-bus"));
    options.watchSystemClock = false;
    notify::NotificationCenter refusing(options);
    tallowmark::ReminderSchedule::setNotificationCenter(&refusing);
    ASSERT_TRUE(host->tap(ui::byId("composer.More_Remind")));
    // Answers come in the order asked: once this one is in, the composer's is too.
    std::optional<bool> answered;
    // The test's own request is queued after the one the tap made; its answer arriving stands for
    // both.
    refusing.requestAuthorization(7, [&](bool granted, const std::string&) { answered = granted; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return answered.has_value(); }));
    // The refusing centre answers false.
    ASSERT_FALSE(*answered);
    host->pump();
    tallowmark::ReminderSchedule::setNotificationCenter(nullptr);
    EXPECT_FALSE(composer->isShowRemindView());
    EXPECT_FALSE(host->exists(ui::byText("Reminder editor")));
}

TEST_F(ComposerEventsTest, OneSetOfObserversForTheComposersLifetime) {
    // Every appearance registers again; a notice must still act once, or two inversions of the
    // same flag would cancel out.
    composer->registerObservers();
    // Editor observers are registered between two ordinary registrations, so neither kind may add
    // a duplicate.
    composer->registerEditorObservers();
    composer->registerObservers();
    auto& centre = foundation::NotificationCenter::defaultCenter();
    for (const char* name : {"TodoActionNotificationName", "RemindActionNotificationName",
                             "LocationActionNotificationName", "LocationName", "todoListHeight",
                             "imagesChoose", "TAP_TEXT_EDIT_Notification", "TRASH_ITEM"}) {
        // Exactly one observer per name, however many times registration ran.
        EXPECT_EQ(centre.observerCount(name), 1u) << name;
    }
    post("TodoActionNotificationName");
    host->pump();
    // One post inverts the flag once; with two observers it would be turned back off.
    EXPECT_TRUE(composer->todoListHidden());

    host.reset();  // the composer goes away with its observers
    // Destroying the host removes the composer's observers.
    for (const char* name : {"TodoActionNotificationName", "LocationName", "TRASH_ITEM"})
        EXPECT_EQ(centre.observerCount(name), 0u) << name;
    // These posts must reach no handler; runPending then runs anything queued, so a stale handler
    // would act on the freed composer here.
    post("TodoActionNotificationName");
    post("TRASH_ITEM", {{"memo", MemoItem()}});
    foundation::MainQueue::runPending();
}

TEST_F(ComposerEventsTest, EditNoticesStartAndEndEditMode) {
    MemoItem memo;
    memo.type = "1";
    memo.text = "Buy lamp oil";
    // The memo travels under the "memo" key of the userInfo.
    post("TAP_TEXT_EDIT_Notification", {{"memo", memo}});
    // Edit mode starts at once, during the post, with the memo's text and id.
    EXPECT_EQ(composer->textMemo(), "Buy lamp oil");
    EXPECT_EQ(composer->textItem().id, memo.id);

    post("TRASH_ITEM");  // no userInfo: ignored
    EXPECT_EQ(composer->textMemo(), "Buy lamp oil");
    post("TAP_TEXT_EDIT_Notification", {{"other", memo}});  // no memo: ignored
    EXPECT_EQ(composer->textItem().id, memo.id);

    MemoItem someOther;
    post("TRASH_ITEM", {{"memo", someOther}});  // any deletion ends edit mode
    // Trashing any memo, even an unrelated one, clears the text and the edited item.
    EXPECT_EQ(composer->textMemo(), "");
    EXPECT_TRUE(composer->textItem().text.empty());
    // The edited item is replaced by a fresh MemoItem, which carries a different id.
    EXPECT_NE(composer->textItem().id, memo.id);
}

TEST_F(ComposerEventsTest, HeightNoticeTakesOnlyWholeNumbers) {
    struct Case {
        std::optional<std::string> text;
        int expected;
    };
    // Only signed whole numbers in decimal are taken: "+80" gives 80 and "-5" gives -5. A leading
    // space, a trailing letter, a decimal point or an empty text are all refused.
    const Case cases[] = {{"120", 120}, {"+80", 80}, {"-5", -5}, {"12a", 56},
                          {"", 56},     {" 7", 56},  {"4.5", 56}};
    for (const auto& c : cases) {
        // Every case has a text, so dereferencing the optional is sound here.
        SCOPED_TRACE(*c.text);
        post("todoListHeight", {{"todoHeight", *c.text}});
        // A refused text resets the height to 56 instead of keeping the last value: after "-5"
        // gave -5, "12a" gives 56.
        EXPECT_EQ(composer->textEHeight(), c.expected);
    }
    // An integer under the key is not a text and leaves the height at 56.
    post("todoListHeight", {{"todoHeight", 99}});  // not a text: ignored
    EXPECT_EQ(composer->textEHeight(), 56);
    // A notice with no userInfo at all also leaves it at 56.
    post("todoListHeight");
    EXPECT_EQ(composer->textEHeight(), 56);
}

TEST_F(ComposerEventsTest, PickerNoticeClosesTheAttachmentChoice) {
    // SetUp showed the panel, so the flag starts true.
    ASSERT_TRUE(composer->isShowAddMoreView());
    post("imagesChoose");
    EXPECT_FALSE(composer->isShowAddMoreView());
}

}  // namespace
