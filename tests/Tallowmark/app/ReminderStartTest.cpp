// The reminders' store opens with a start: at once without a window, once the window's first
// frame opens the start gate with one. A reminder that came due while the program was closed
// still arrives, once, and reminders that cannot be kept are told once.

#include "Tallowmark/app/ReminderStart.hpp"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "platform/foundation/Localization.hpp"
#include "platform/foundation/StartGate.hpp"
#include "platform/notify/RequestStore.hpp"
#include "platform/ui/host/FirstFrameWatch.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "tests/platform/notify/CenterFixture.hpp"

namespace {

using foundation::StartGate;
using notifytest::localDate;
using notifytest::once;
using notifytest::reminder;
using tallowmark::ReminderStart;

class ReminderStartTest : public notifytest::CenterFixture {
  protected:
    int centresMade = 0;
    int runsWithTheCentre = 0;
    QWidget window;  // the program's window, not shown yet

    void SetUp() override {
        CenterFixture::SetUp();
        foundation::setLanguageForTests("en");
    }
    void TearDown() override {
        StartGate::open();
        CenterFixture::TearDown();
    }

    // As a start that opens the window: the gate held while it is built, its first frame watched.
    void startWithTheWindow(ReminderStart& reminders) {
        StartGate::hold();
        ui::watchFirstFrame(window);
        reminders.openOnceStarted([this](notify::NotificationCenter& opened) {
            ++runsWithTheCentre;
            EXPECT_EQ(&opened, center.get());
        });
    }

    // The program's centre as a start makes it: not started, and no delegate yet.
    ReminderStart::CenterSource nextStart() {
        return [this]() -> notify::NotificationCenter& {
            ++centresMade;
            notify::NotificationCenter::Options options;
            options.connection = clientBus;
            options.playSound = [this](const std::string& name) { sounds.push_back(name); };
            options.watchSystemClock = false;
            center = std::make_unique<notify::NotificationCenter>(options);
            return *center;
        };
    }

    // A reminder due at 12:05, and the program closed until 12:10.
    void missOneWhileClosed() {
        ASSERT_EQ(add(reminder("MEMO-1", "Call Bo", once(2024, 5, 6, 12, 5))), "");
        center.reset();
        advance(10 * 60);
    }

    // A reminder stored with a day that never comes (31 February): it stays on disk, unused.
    static void storeOneThatCannotBeKept() {
        notify::RequestStore store(notify::RequestStore::defaultFile());
        std::string answer = "none";
        store.put({reminder("MEMO-2", "Never", {{}, 2, 31, 9, 0, {}, {}}, true), 1,
                   localDate(2025, 2, 28).unixTime(), "UTC"},
                  [&](const std::string& error) { answer = error; });
        store.flush();
        EXPECT_EQ(answer, "");
    }

    // Lets queued writes land and their answers run, whether or not a centre is open yet.
    void settleStart() {
        do {
            if (center)
                center->flush();
        } while (foundation::MainQueue::runPending() > 0);
    }

    // Lets the window's first frame be drawn and what follows it run.
    void showAndSettle() {
        window.show();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return centresMade > 0; }));
        settleStart();
    }
};

TEST_F(ReminderStartTest, AReminderMissedWhileClosedArrivesOnceAfterTheFirstFrame) {
    missOneWhileClosed();
    ReminderStart reminders(delegate, nextStart());
    startWithTheWindow(reminders);
    settleStart();
    EXPECT_EQ(centresMade, 0) << "the store was opened before the window's first frame";
    EXPECT_FALSE(reminders.isOpen());

    showAndSettle();
    EXPECT_TRUE(reminders.isOpen());
    EXPECT_EQ(runsWithTheCentre, 1);
    ASSERT_TRUE(waitForNotifyCalls(1));
    EXPECT_EQ(server.calls()[0].summary, "Call Bo");
    ASSERT_EQ(delegate.presented.size(), 1u);
    EXPECT_DOUBLE_EQ(delegate.presented[0].date.unixTime(),
                     localDate(2024, 5, 6, 12, 5).unixTime());

    // Neither the gate's longest hold running out nor a later frame opens the store again.
    window.update();
    advance(StartGate::kLongestHoldSeconds + 60);
    settleStart();
    EXPECT_EQ(centresMade, 1);
    EXPECT_EQ(runsWithTheCentre, 1);
    EXPECT_EQ(server.calls().size(), 1u);
    EXPECT_EQ(delegate.presented.size(), 1u);
}

// A window the desktop never draws must not hold a due reminder back for long.
TEST_F(ReminderStartTest, WithoutAFrameTheRemindersOpenAfterTheGatesLongestHold) {
    missOneWhileClosed();
    ReminderStart reminders(delegate, nextStart());
    startWithTheWindow(reminders);
    advance(StartGate::kLongestHoldSeconds - 0.1);
    settleStart();
    EXPECT_EQ(centresMade, 0);
    advance(0.1);
    settleStart();
    EXPECT_EQ(centresMade, 1);
    EXPECT_EQ(runsWithTheCentre, 1);
    ASSERT_TRUE(waitForNotifyCalls(1));
    EXPECT_EQ(delegate.presented.size(), 1u);
}

// A start without a window needs to know at once whether anything is pending.
TEST_F(ReminderStartTest, AWindowlessStartOpensThemAtOnce) {
    missOneWhileClosed();
    ReminderStart reminders(delegate, nextStart());
    notify::NotificationCenter& opened = reminders.open();
    EXPECT_EQ(centresMade, 1);
    EXPECT_TRUE(reminders.isOpen());
    EXPECT_EQ(&reminders.open(), &opened);
    int told = 0;
    reminders.openOnceStarted([&](notify::NotificationCenter& again) {
        EXPECT_EQ(&again, &opened);
        ++told;
    });
    EXPECT_EQ(told, 1) << "the gate is not held without a window: nothing to wait for";
    ASSERT_TRUE(waitForNotifyCalls(1));
    settleStart();
    EXPECT_EQ(delegate.presented.size(), 1u);
    EXPECT_EQ(centresMade, 1);
}

TEST_F(ReminderStartTest, RemindersThatCannotBeKeptAreToldOnce) {
    center.reset();
    storeOneThatCannotBeKept();
    ui::TestHost host;
    host.pump();
    ASSERT_FALSE(host.alertShown());

    ReminderStart reminders(delegate, nextStart());
    startWithTheWindow(reminders);
    showAndSettle();
    host.pump();
    ASSERT_TRUE(host.alertShown());
    EXPECT_EQ(host.alertTitle(), "Reminders not kept");
    EXPECT_TRUE(host.exists(ui::byTextContaining("can never be delivered")));
    ASSERT_TRUE(host.tapAlertButton("OK"));
    host.pump();

    window.update();
    advance(StartGate::kLongestHoldSeconds + 1);
    settleStart();
    host.pump();
    EXPECT_FALSE(host.alertShown());
    EXPECT_EQ(centresMade, 1);
}

}  // namespace
