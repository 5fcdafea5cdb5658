/*
 * These tests run the program's reminder handling against the notification centre and private bus
 * of CenterFixture. ReminderDelivery is the centre's delegate: it counts each delivery through a
 * callback, and an opened notification reaches the test as RemindDidReceive. WindowlessRunning
 * watches a QWidget and calls its quit callback when the window is closed with nothing pending, or
 * once the grace time after the last delivery has run out. Subclassing that fixture, the
 * unsaved-changes tests make saves fail under a FullDisk and drive the close alert. Free-standing
 * tests check the autostart entry's text and where it is written.
 */
#include "Tallowmark/app/ReminderDelivery.hpp"

#include <gtest/gtest.h>

#include <QWidget>
#include <fstream>
#include <iterator>
#include <optional>

#include "Tallowmark/app/AppDelegate.hpp"
#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/app/WindowlessRunning.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/app/Autostart.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/FullDisk.hpp"
#include "tests/platform/notify/CenterFixture.hpp"

namespace {

using notifytest::localDate;
using notifytest::once;
using notifytest::reminder;

// The program's own delivery on a private bus: the app delegate behind the centre.
class ReminderDeliveryTest : public notifytest::CenterFixture {
  protected:
    tallowmark::AppDelegate appDelegate;
    int deliveries = 0;
    std::unique_ptr<tallowmark::ReminderDelivery> delivery;
    foundation::Observers observers;
    std::vector<std::string> opened;

    void SetUp() override {
        CenterFixture::SetUp();
        // The app delegate has its launch step run before the delivery that wraps it is built.
        appDelegate.willFinishLaunching();
        delivery =
            std::make_unique<tallowmark::ReminderDelivery>(appDelegate, [this] { ++deliveries; });
        // The delegate is cleared in TearDown before the fixture is torn down, so the centre keeps
        // no pointer to the delivery object.
        center->setDelegate(delivery.get());
        observers.observe(tallowmark::NotificationName::RemindDidReceive,
                          [this](const foundation::Notification& n) {
                              // A notification that carries no string remind_id is not recorded.
                              if (const auto* id = n.info<std::string>("remind_id"))
                                  opened.push_back(*id);
                          });
    }
    void TearDown() override {
        center->setDelegate(nullptr);
        CenterFixture::TearDown();
    }
};

TEST_F(ReminderDeliveryTest, AReminderDueWhileTheWindowIsInFrontIsShownAndSounded) {
    // add() answers with an error text; an empty string means the reminder was accepted.
    ASSERT_EQ(add(reminder("MEMO-1", "Call Bo", once(2024, 5, 6, 12, 5))), "");
    advanceTo(localDate(2024, 5, 6, 12, 5));
    ASSERT_TRUE(waitForNotifyCalls(1));
    EXPECT_EQ(server.calls()[0].summary, "Call Bo");
    EXPECT_EQ(sounds, std::vector<std::string>{"dd3.wav"});
    EXPECT_EQ(deliveries, 1);
    // Showing and sounding a reminder posts nothing. Only opening its notification posts.
    EXPECT_TRUE(opened.empty());
}

TEST_F(ReminderDeliveryTest, OpeningTheNotificationPostsTheRemindersIdOnce) {
    ASSERT_EQ(add(reminder("MEMO-2", "Water plants", once(2024, 5, 6, 12, 5))), "");
    advanceTo(localDate(2024, 5, 6, 12, 5));
    ASSERT_TRUE(waitForNotifyCalls(1));
    uint id = server.calls()[0].id;
    server.open(id + 1000);     // not ours: ignored
    server.open(id, "snooze");  // not the notification itself
    server.open(id);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !opened.empty(); }));
    // Settling after the first post means a second post from the same open would also show up in
    // opened.
    settle();
    EXPECT_EQ(opened, std::vector<std::string>{"MEMO-2"});
}

class WindowlessRunningTest : public notifytest::CenterFixture {
  protected:
    QWidget window;
    int quits = 0;
    std::unique_ptr<tallowmark::WindowlessRunning> running;
    void SetUp() override {
        CenterFixture::SetUp();
        running =
            std::make_unique<tallowmark::WindowlessRunning>(window, *center, [this] { ++quits; });
        window.show();
    }
    void TearDown() override {
        // The running object holds a reference to the centre, so it is destroyed before
        // CenterFixture tears the centre down.
        running.reset();
        CenterFixture::TearDown();
    }
};

TEST_F(WindowlessRunningTest, ClosingWithPendingRemindersKeepsRunningUntilTheLastIsDelivered) {
    ASSERT_EQ(add(reminder("MEMO-3", "Stretch", once(2024, 5, 6, 12, 5))), "");
    window.close();
    settle();
    EXPECT_TRUE(running->isWindowless());
    EXPECT_EQ(quits, 0);

    advanceTo(localDate(2024, 5, 6, 12, 5));
    ASSERT_TRUE(waitForNotifyCalls(1));
    running->delivered();
    // Time to open the notification before the program ends.
    advance(tallowmark::WindowlessRunning::kGraceSeconds - 1);
    settle();
    EXPECT_EQ(quits, 0);
    // Only now is a full kGraceSeconds past the delivery. Given a grace time G, the program has
    // not quit after G − 1 s, and it quits once G s have passed.
    advance(1);
    settle();
    EXPECT_EQ(quits, 1);
}

TEST_F(WindowlessRunningTest, ClosingWithNothingPendingEndsTheProgram) {
    window.close();
    settle();
    EXPECT_EQ(quits, 1);
}

TEST_F(WindowlessRunningTest, AShownWindowIsNeverEndedByADelivery) {
    // A delivery while the window is still shown starts no grace countdown that could end the
    // program.
    running->delivered();
    advance(tallowmark::WindowlessRunning::kGraceSeconds + 1);
    settle();
    EXPECT_EQ(quits, 0);
}

// Memos typed while the disk is full, then the window closed: it stays, says how many changes are
// not saved, and closes once they are (Try Again) or when the user gives them up (Quit Anyway).
class ClosingWithUnsavedChangesTest : public WindowlessRunningTest {
  protected:
    std::unique_ptr<ui::TestHost> host;
    // The full disk is held in an optional so that a test can free it partway through with
    // reset(), as Try Again does below.
    std::optional<testsupport::FullDisk> full;

    void SetUp() override {
        WindowlessRunningTest::SetUp();
        foundation::setLanguageForTests("en");
        host = std::make_unique<ui::TestHost>();
        host->show<tallowmark::Main>();
        host->host().makeForeground();
        host->pump();
        // Everything before the full disk is saved first, so the only unsaved changes are the two
        // memos sent below.
        ASSERT_TRUE(foundation::Preferences::standard().flush());
        // Captures the save failures written to standard error while the disk is full. The capture
        // is released in TearDown.
        testing::internal::CaptureStderr();
        full.emplace();
        for (std::string text : {"First on a full disk", "Second on a full disk"}) {
            ASSERT_TRUE(host->type(ui::byId("composer.editor"), text));
            ASSERT_TRUE(host->tap(ui::byId("composer.send")));
            EXPECT_FALSE(foundation::Preferences::standard().flush());
            host->pump();
            // A failed save may raise its own alert. That alert is dismissed here so the close
            // alert is the only one the tests see.
            if (host->alertShown()) {
                ASSERT_TRUE(host->tapAlertButton("OK"));  // the failed save's own alert
            host->pump();
            }
        }
        ASSERT_FALSE(host->alertShown());
    }
    void TearDown() override {
        // The full disk is released before the host and the running object are torn down.
        full.reset();
        testing::internal::GetCapturedStderr();
        host.reset();
        WindowlessRunningTest::TearDown();
    }
    void closeWindow() {
        window.close();
        settle();
        host->pump();
    }
    std::size_t storedMemos() {
        // Resets the standard preferences so that the count is read back from disk, not from
        // memory.
        foundation::Preferences::resetStandardForTests();
        return tallowmark::Memo(tallowmark::FolderItem{}).items().size();
    }
};

TEST_F(ClosingWithUnsavedChangesTest, TryAgainClosesOnceTheChangesAreSaved) {
    closeWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(quits, 0);
    ASSERT_TRUE(host->alertShown());
    EXPECT_EQ(host->alertTitle(), "Memos not saved");
    // Two changes, one for each memo sent while the disk was full.
    EXPECT_TRUE(host->exists(ui::byTextContaining("2 changes are not saved.")));
    // The disk has room: what stops the saves is the session's limit, and the alert says so.
    EXPECT_TRUE(host->exists(ui::byTextContaining("beyond 1 bytes (its file-size limit")));
    EXPECT_FALSE(host->exists(ui::byTextContaining("Free some space")));

    ASSERT_TRUE(host->tapAlertButton("Try Again"));  // still full: asked again
    settle();
    host->pump();
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(host->alertShown());
    EXPECT_EQ(quits, 0);

    full.reset();
    ASSERT_TRUE(host->tapAlertButton("Try Again"));
    settle();
    host->pump();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(host->alertShown());
    EXPECT_EQ(quits, 1);
    // The screen is removed before storedMemos() resets the preferences under it.
    host.reset();
    EXPECT_EQ(storedMemos(), 2u);
}

TEST_F(ClosingWithUnsavedChangesTest, QuitAnywayClosesWithoutThem) {
    closeWindow();
    ASSERT_TRUE(host->alertShown());
    ASSERT_TRUE(host->tapAlertButton("Quit Anyway"));
    settle();
    host->pump();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(quits, 1);
}

TEST(AutostartEntry, StartsTheProgramWindowlessAtLogin) {
    // The path contains a space, and the Exec line must quote it.
    std::string text = app::autostartEntryText("/opt/tallow mark/tallowmark");
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"/opt/tallow mark/tallowmark\" --windowless\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
}

TEST_F(WindowlessRunningTest, TheAutostartEntryIsWrittenWhereTheDesktopLooks) {
    // Points the configuration folder into the test's data home. It is unset again at the end of
    // the test.
    setenv("XDG_CONFIG_HOME", (dataHome / "config").c_str(), 1);
    auto path = app::autostartEntryPath();
    EXPECT_EQ(path, dataHome / "config/autostart/tallowmark.desktop");
    std::string error;
    ASSERT_TRUE(app::installAutostartEntry("/usr/bin/tallowmark", path, &error)) << error;
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file holds exactly the text that autostartEntryText makes for the same program path.
    EXPECT_EQ(text, app::autostartEntryText("/usr/bin/tallowmark"));
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
