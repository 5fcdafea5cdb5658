#include "Tallowmark/app/ReminderDelivery.hpp"

#include <gtest/gtest.h>

#include <QWidget>
#include <fstream>
#include <iterator>

#include "Tallowmark/app/AppDelegate.hpp"
#include "Tallowmark/app/WindowlessRunning.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/app/Autostart.hpp"
#include "platform/foundation/NotificationCenter.hpp"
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
        appDelegate.willFinishLaunching();
        delivery =
            std::make_unique<tallowmark::ReminderDelivery>(appDelegate, [this] { ++deliveries; });
        center->setDelegate(delivery.get());
        observers.observe(tallowmark::NotificationName::RemindDidReceive,
                          [this](const foundation::Notification& n) {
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
    ASSERT_EQ(add(reminder("MEMO-1", "Call Bo", once(2024, 5, 6, 12, 5))), "");
    advanceTo(localDate(2024, 5, 6, 12, 5));
    ASSERT_TRUE(waitForNotifyCalls(1));
    EXPECT_EQ(server.calls()[0].summary, "Call Bo");
    EXPECT_EQ(sounds, std::vector<std::string>{"dd3.wav"});
    EXPECT_EQ(deliveries, 1);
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
    running->delivered();
    advance(tallowmark::WindowlessRunning::kGraceSeconds + 1);
    settle();
    EXPECT_EQ(quits, 0);
}

TEST(AutostartEntry, StartsTheProgramWindowlessAtLogin) {
    std::string text = app::autostartEntryText("/opt/tallow mark/tallowmark");
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"/opt/tallow mark/tallowmark\" --windowless\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
}

TEST_F(WindowlessRunningTest, TheAutostartEntryIsWrittenWhereTheDesktopLooks) {
    setenv("XDG_CONFIG_HOME", (dataHome / "config").c_str(), 1);
    auto path = app::autostartEntryPath();
    EXPECT_EQ(path, dataHome / "config/autostart/tallowmark.desktop");
    std::string error;
    ASSERT_TRUE(app::installAutostartEntry("/usr/bin/tallowmark", path, &error)) << error;
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, app::autostartEntryText("/usr/bin/tallowmark"));
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
