/*
 * Tests how the app shell handles home-screen quick actions and opened reminders, with window
 * shape checks alongside. NoticeLog subscribes to every notice the shell can post and records each
 * one's name, the size of its user info, and any reminder id. The quick-action tests reset the
 * shared Application, attach the program's delegate, and drive it through scene connection,
 * requests, or the scene delegate. The AppDelegate tests show that a response posts only after
 * willFinishLaunching, and only for a reminder with a trigger.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tallowmark/app/AppDelegate.hpp"
#include "Tallowmark/app/CustomSceneDelegate.hpp"
#include "Tallowmark/app/TallowmarkApp.hpp"
#include "Tallowmark/app/WindowGroup.hpp"
#include "platform/app/Application.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/host/Window.hpp"

namespace {

// Every notice the log can see; a notice not in this list would go unrecorded, so expectations of
// "nothing posted" cover only these.
const std::vector<std::string> kActionNotices = {
    "RECORD_START", "TodoActionNotificationName", "RemindActionNotificationName",
    "LocationActionNotificationName", "RemindDidReceive"};

// Records every notice the app shell can post, with its user info.
class NoticeLog {
  public:
    NoticeLog() {
        for (const auto& name : kActionNotices) {
            observers_.observe(name, [this](const foundation::Notification& n) {
                // `posted` and `userInfoSizes` stay index-aligned, one entry each per notice.
                posted.push_back(n.name);
                userInfoSizes.push_back(n.userInfo.size());
                // Only a string "remind_id" counts, and each later notice that has one overwrites
                // it.
                if (auto id = n.info<std::string>("remind_id"))
                    remindId = *id;
            });
        }
    }
    std::vector<std::string> posted;
    std::vector<std::size_t> userInfoSizes;
    std::string remindId;

  private:
    foundation::Observers observers_;
};

class QuickActionTest : public ::testing::Test {
  protected:
    // The program and the log are constructed with the fixture, before SetUp, so the log is
    // already listening when the test body runs.
    tallowmark::TallowmarkApp program;
    app::Application& application = app::Application::shared();
    NoticeLog log;

    void SetUp() override {
        // Application is shared across tests, so it is reset on both sides, and the remembered
        // shortcut is cleared before the delegate is attached.
        application.resetForTests();
        tallowmark::lastShortcutItem().reset();
        application.setDelegate(&program.appDelegate());
    }
    void TearDown() override { application.resetForTests(); }
};

TEST_F(QuickActionTest, EachActionWhileRunningPostsItsNoticeOnceWithoutUserInfo) {
    // The scene connects with no launch shortcut, so the requests below arrive while the app is
    // already running.
    application.connectScene({});
    tallowmark::TallowmarkApp::installShortcutItems();
    struct Case {
        const char* action;
        const char* notice;
    };
    const Case cases[] = {{"record", "RECORD_START"},
                          {"todo", "TodoActionNotificationName"},
                          {"remind", "RemindActionNotificationName"},
                          {"location", "LocationActionNotificationName"}};
    for (const Case& c : cases) {
        // Clearing per case means each expectation covers only that action's request.
        log.posted.clear();
        log.userInfoSizes.clear();
        application.handleRequest(std::string("action ") + c.action);
        EXPECT_EQ(log.posted, std::vector<std::string>{c.notice}) << c.action;
        EXPECT_EQ(log.userInfoSizes, std::vector<std::size_t>{0}) << c.action;
        ASSERT_TRUE(tallowmark::lastShortcutItem().has_value());
        EXPECT_EQ(tallowmark::lastShortcutItem()->type, c.action);
    }
}

TEST_F(QuickActionTest, ColdStartByAnActionOnlyRemembersIt) {
    // Launching through "record" chooses the custom scene configuration and only stores the item;
    // no notice is posted.
    application.connectScene({app::launchShortcutItem("record")});
    EXPECT_EQ(application.sceneConfigurationName(), "Custom Configuration");
    ASSERT_TRUE(tallowmark::lastShortcutItem().has_value());
    EXPECT_EQ(tallowmark::lastShortcutItem()->type, "record");
    EXPECT_TRUE(log.posted.empty());
}

TEST_F(QuickActionTest, ItemsWithoutAUsableNameAreIgnored) {
    application.connectScene({});
    tallowmark::CustomSceneDelegate scene;
    app::ShortcutItem noInfo;
    noInfo.type = "record";
    app::ShortcutItem numberName = noInfo;
    // A non-string name, like an unknown one, is ignored the same as a missing one.
    numberName.userInfo["name"] = 7;
    app::ShortcutItem unknown = noInfo;
    unknown.userInfo["name"] = std::string("dance");
    app::ShortcutItem nameWins = noInfo;  // dispatch goes by "name", not by type
    nameWins.userInfo["name"] = std::string("todo");
    for (const auto& item : {noInfo, numberName, unknown})
        scene.performActionForShortcutItem(item);
    EXPECT_TRUE(log.posted.empty());
    scene.performActionForShortcutItem(nameWins);
    EXPECT_EQ(log.posted, std::vector<std::string>{"TodoActionNotificationName"});
}

TEST(ShortcutItems, FourActionsInOrderWithLocalizedTitlesAndEmptySubtitles) {
    // The language is restored before the assertions, so a failing ASSERT cannot leave later tests
    // in Chinese.
    foundation::setLanguageForTests("zh-Hans");
    auto items = tallowmark::TallowmarkApp::shortcutItems();
    foundation::setLanguageForTests("en");
    ASSERT_EQ(items.size(), 4u);
    const char* types[] = {"location", "remind", "todo", "record"};
    const char* titles[] = {"位置", "提醒", "待办", "录音"};
    const char* icons[] = {"More_Location", "More_Remind", "More_Todo", "More_Rec"};
    // Each item's userInfo "name" equals its type, which is what dispatch reads.
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].type, types[i]);
        EXPECT_EQ(items[i].localizedTitle, titles[i]);
        EXPECT_EQ(items[i].localizedSubtitle, "");
        EXPECT_EQ(items[i].iconName, icons[i]);
        EXPECT_EQ(std::any_cast<std::string>(items[i].userInfo.at("name")), types[i]);
    }
}

TEST(AppDelegate, OpenedRemindersReachTheProgramOnlyAfterLaunch) {
    NoticeLog log;
    tallowmark::AppDelegate delegate;
    using Trigger = app::NotificationRequest::Trigger;
    delegate.notificationDidReceiveResponse(
        {"0A1B2C3D-0000-4000-8000-00000000000A", Trigger::calendar});
    // Before launch, a response with a calendar trigger still posts nothing.
    EXPECT_TRUE(log.posted.empty()) << "before launch the program is not the notification delegate";
    EXPECT_TRUE(delegate.willFinishLaunching());
    delegate.notificationDidReceiveResponse(
        {"0A1B2C3D-0000-4000-8000-00000000000A", Trigger::calendar});
    EXPECT_EQ(log.posted, std::vector<std::string>{"RemindDidReceive"});
}

TEST(AppDelegate, TheProgramsWindowIsPortraitAndCannotBeTurned) {
    tallowmark::AppDelegate delegate;
    // The mask must include portrait and neither landscape bit.
    EXPECT_EQ(delegate.supportedOrientations() & (app::kLandscapeLeft | app::kLandscapeRight), 0u);
    EXPECT_NE(delegate.supportedOrientations() & app::kPortrait, 0u);
    ui::Window window(std::make_unique<tallowmark::WindowGroup>());
    EXPECT_GT(window.height(), window.width()) << "opens in the portrait phone shape";
    // A user may resize the window, but only between the widths the portrait layouts hold
    // (320 to 600 points) and no lower than 400 points: a drag towards landscape stops there.
    struct Case {
        QSize asked, kept;
    };
    // Width is held within 320 to 600 and height kept at least 400: 1688 x 390 becomes 600 x 400,
    // 100 x 900 becomes 320 x 900, and 450 x 700 is within range, so it stays.
    for (const Case& c : {Case{{1688, 390}, {600, 400}}, Case{{100, 900}, {320, 900}},
                          Case{{450, 700}, {450, 700}}}) {
        window.resize(c.asked);
        EXPECT_EQ(window.size(), c.kept) << c.asked.width() << " x " << c.asked.height();
    }
}

TEST(AppDelegate, OpenedReminderWithATriggerPostsItsIdentifier) {
    NoticeLog log;
    tallowmark::AppDelegate delegate;
    ASSERT_TRUE(delegate.willFinishLaunching());
    using Trigger = app::NotificationRequest::Trigger;
    delegate.notificationDidReceiveResponse(
        {"0A1B2C3D-0000-4000-8000-00000000000A", Trigger::none});
    EXPECT_TRUE(log.posted.empty());
    delegate.notificationDidReceiveResponse(
        {"0A1B2C3D-0000-4000-8000-00000000000A", Trigger::calendar});
    EXPECT_EQ(log.posted, std::vector<std::string>{"RemindDidReceive"});
    EXPECT_EQ(log.remindId, "0A1B2C3D-0000-4000-8000-00000000000A");
    // Presenting a reminder in the foreground leaves the log at its single earlier notice.
    delegate.notificationWillPresent({"x", Trigger::calendar});
    EXPECT_EQ(log.posted.size(), 1u);  // presenting posts nothing
}

}  // namespace
