/*
 * Tests the notification centre end to end on CenterFixture. Requests are added through the centre
 * and the manual clock is moved. The tests then check what the recording delegate saw, what the
 * test notification server was called with, which sounds were played, and what a newly started
 * centre reads from disk. The clock starts at 2024-05-06 12:00 local: the first test fires 12:05
 * after 300 seconds. Cases cover delivery and escaping, replacement, refusal, withdrawal,
 * daylight-saving changes, missed deliveries, a full disk, clock changes, sleep, opening
 * notifications, presentation options and authorisation.
 */
#include "platform/notify/NotificationCenter.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QDBusMessage>

#include "platform/foundation/StartGate.hpp"
#include "platform/notify/RequestStore.hpp"
#include "support/FullDisk.hpp"
#include "tests/platform/notify/CenterFixture.hpp"

namespace {

using foundation::Date;
using notifytest::CenterFixture;
using notifytest::daily;
using notifytest::localDate;
using notifytest::localText;
using notifytest::once;
using notifytest::reminder;

class NotificationCenterTest : public CenterFixture {
  protected:
    // Two days asleep with a daily reminder (logind on the private bus): the resume delivers the
    // one that came due meanwhile, once, and the next is the one after the wake.
    void resumeAfterTwoDaysAsleep() {
        // Taking the login1 name on the private bus lets a centre made with watchSystemClock hear
        // PrepareForSleep from the test itself.
        ASSERT_TRUE(serverBus.registerService("org.freedesktop.login1"));
        auto sleepSignal = [&](bool goingToSleep) {
            auto message = QDBusMessage::createSignal(
                "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
            message << goingToSleep;
            ASSERT_TRUE(serverBus.send(message));
        };

        // true announces sleep; the later false is the resume.
        sleepSignal(true);
        // The main queue's clock stood still while the wall clock ran on.
        foundation::Clock::useManual(localDate(2024, 5, 8, 12).unixTime());
        // The clock is already past two occurrences, 7 and 8 May 09:00, yet running the queue
        // before the resume must fire nothing.
        foundation::MainQueue::runPending();
        EXPECT_TRUE(delegate.presented.empty());
        sleepSignal(false);
        // The resume arrives over the bus asynchronously, hence the pumping. Only one presentation
        // follows, carrying the earliest missed time.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !delegate.presented.empty(); }));
        EXPECT_EQ(delegate.presented.size(), 1u);
        EXPECT_EQ(localText(delegate.presented[0].date), "2024-05-07 09:00:00");
        EXPECT_EQ(localText(*center->nextDeliveryDate("daily")), "2024-05-09 09:00:00");
    }
};

TEST_F(NotificationCenterTest, FiresAtItsMinuteAsADesktopNotificationWithItsSound) {
    // The title and body both carry markup characters, so their handling can be compared below.
    ASSERT_EQ(add(reminder("A", "Call <Bo> & co", once(2024, 5, 6, 12, 5), false,
                           "Bring \"the\" <i>keys</i>")),
              "");
    EXPECT_EQ(identifiers(), std::vector<std::string>{"A"});

    // 299 seconds from 12:00 leaves it one second short; the 300th second reaches 12:05.
    advance(299);
    settle();
    EXPECT_TRUE(delegate.presented.empty());
    advance(1);
    settle();
    ASSERT_EQ(delegate.presented.size(), 1u);
    EXPECT_EQ(delegate.presented[0].request.identifier, "A");
    EXPECT_EQ(localText(delegate.presented[0].date), "2024-05-06 12:05:00");

    ASSERT_TRUE(waitForNotifyCalls(1));
    const auto& call = server.calls()[0];
    EXPECT_EQ(call.appName, "Tallowmark");
    EXPECT_EQ(call.icon, "tallowmark");
    // The summary keeps < and & as written, while in the body quotes and angle brackets become
    // entities.
    EXPECT_EQ(call.summary, "Call <Bo> & co");
    EXPECT_EQ(call.body, "Bring &quot;the&quot; &lt;i&gt;keys&lt;/i&gt;");
    // 0 asks the server for a new notification rather than replacing one.
    EXPECT_EQ(call.replacesId, 0u);
    ASSERT_GE(call.actions.size(), 2);
    EXPECT_EQ(call.actions[0], "default");
    // suppress-sound is set while the sound is played through playSound, which the fixture records
    // in sounds.
    EXPECT_EQ(call.hints.value("suppress-sound").toBool(), true);
    EXPECT_EQ(call.hints.value("desktop-entry").toString(), "tallowmark");
    EXPECT_EQ(call.wallTime, localDate(2024, 5, 6, 12, 5).unixTime());
    EXPECT_EQ(sounds, std::vector<std::string>{"dd3.wav"});

    // A one-off request is done once delivered, on disk too.
    EXPECT_TRUE(identifiers().empty());
    // Restarting reads from disk, so the empty list shows the delivered one-off was removed there
    // too.
    center.reset();
    center = makeCenter();
    EXPECT_TRUE(identifiers().empty());
}

TEST_F(NotificationCenterTest, ReplacingUnderTheSameIdentifierKeepsOnlyTheNewRequest) {
    ASSERT_EQ(add(reminder("A", "old", once(2024, 5, 6, 12, 5))), "");
    ASSERT_EQ(add(reminder("B", "other", once(2024, 5, 6, 12, 20))), "");
    // A second add under A replaces the first. It is listed first because the list is ordered by
    // next delivery, 12:10 before B's 12:20.
    ASSERT_EQ(add(reminder("A", "new", once(2024, 5, 6, 12, 10))), "");
    ASSERT_EQ(center->pendingRequests().size(), 2u);
    EXPECT_EQ(center->pendingRequests()[0].content.title, "new");

    // 12:05, the replaced request's time, passes with nothing presented.
    advance(5 * 60);
    settle();
    EXPECT_TRUE(delegate.presented.empty()) << "the replaced request fired";
    advanceTo(localDate(2024, 5, 6, 12, 10));
    ASSERT_EQ(delegate.presented.size(), 1u);
    EXPECT_EQ(delegate.presented[0].request.content.title, "new");
    ASSERT_TRUE(waitForNotifyCalls(1));
    EXPECT_EQ(server.calls()[0].summary, "new");
}

TEST_F(NotificationCenterTest, AReplacementThatCannotBeStoredLeavesTheOldRequestFiring) {
    ASSERT_EQ(add(reminder("A", "old", once(2024, 5, 6, 12, 5))), "");
    // Flushing puts A on disk before another connection locks the file.
    center->flush();

    // Another writer holds the file, so the replacement cannot be written.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(notify::RequestStore::defaultFile().c_str(), &holder), SQLITE_OK);
    // An exclusive transaction on another SQLite connection blocks writes, so the centre's write
    // of the replacement fails.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // add waits for the answer, which comes while the lock is still held.
    std::string error = add(reminder("A", "new", once(2024, 5, 6, 12, 10)));
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    EXPECT_NE(error, "");
    // The refused replacement leaves the old request in memory as well as on disk.
    ASSERT_EQ(center->pendingRequests().size(), 1u);
    EXPECT_EQ(center->pendingRequests()[0].content.title, "old");
    advanceTo(localDate(2024, 5, 6, 12, 5));
    ASSERT_EQ(delegate.presented.size(), 1u);
    EXPECT_EQ(delegate.presented[0].request.content.title, "old");
}

TEST_F(NotificationCenterTest, RefusesTriggersThatNeverFireAndKeepsWhatWasPending) {
    ASSERT_EQ(add(reminder("A", "kept", once(2024, 5, 6, 12, 5))), "");
    struct Case {
        notify::Request request;
        const char* why;
    } cases[] = {
        {reminder("A", "past", once(2024, 5, 6, 11, 0)), "no time after now"},
        {reminder("A", "no such day", {{}, 2, 30, 9, 0, {}, {}}, true), "no day 30"},
        {reminder("A", "empty", {}, true), "no date components"},
        {reminder("", "nameless", daily(9, 0), true), "no identifier"},
    };
    // Each refusal must name its reason, and none may disturb the pending A. The first refusal is
    // a one-off at 11:00, before the 12:00 start.
    for (const auto& c : cases)
        EXPECT_NE(add(c.request).find(c.why), std::string::npos) << c.request.content.title;
    ASSERT_EQ(center->pendingRequests().size(), 1u);
    EXPECT_EQ(center->pendingRequests()[0].content.title, "kept");
}

TEST_F(NotificationCenterTest, WithdrawnRequestsNeverFire) {
    ASSERT_EQ(add(reminder("A", "a", once(2024, 5, 6, 12, 5))), "");
    ASSERT_EQ(add(reminder("B", "b", once(2024, 5, 6, 12, 6))), "");
    // pendingRequests reflects the removal at once.
    center->removePendingRequests({"A"});
    EXPECT_EQ(identifiers(), std::vector<std::string>{"B"});

    // Withdrawn while its write was still on the way.
    center->add(reminder("C", "c", once(2024, 5, 6, 12, 7)));
    center->removePendingRequests({"C"});
    settle();
    EXPECT_EQ(identifiers(), std::vector<std::string>{"B"});

    // Ten minutes passes A's, B's and C's times; only B fires.
    advance(10 * 60);
    settle();
    ASSERT_EQ(delegate.presented.size(), 1u);
    EXPECT_EQ(delegate.presented[0].request.identifier, "B");

    ASSERT_EQ(add(reminder("D", "d", daily(9, 0), true)), "");
    // After removing everything and restarting, nothing comes back from disk.
    center->removeAllPendingRequests();
    center.reset();
    center = makeCenter();
    EXPECT_TRUE(identifiers().empty());
}

TEST_F(NotificationCenterTest, WithdrawalsAreForgottenOnceNoOlderAddIsOnItsWay) {
    // Deleting memos withdraws their reminders whether or not they had any.
    for (int memo = 0; memo < 500; ++memo)
        center->removePendingRequests({"memo-" + std::to_string(memo)});
    // Five hundred withdrawals with no add on its way keep nothing, so memory does not grow with
    // deleted memos.
    EXPECT_EQ(center->withdrawalsKeptForTests(), 0u);

    center->add(reminder("C", "c", once(2024, 5, 6, 12, 7)));
    center->removePendingRequests({"C", "D"});
    // Both withdrawals are kept while C's add is still queued, since the withdrawal must override
    // it when it lands.
    EXPECT_EQ(center->withdrawalsKeptForTests(), 2u) << "C's add is still on its way";
    center->add(reminder("D", "d", once(2024, 5, 6, 12, 8)));
    settle();
    // Once everything settles nothing is kept. D's add, asked after the withdrawal, stands.
    EXPECT_EQ(center->withdrawalsKeptForTests(), 0u);
    EXPECT_EQ(identifiers(), std::vector<std::string>{"D"}) << "the add after the withdrawal wins";
}

TEST_F(NotificationCenterTest, PendingListAnswersAfterTheChangesAskedBefore) {
    // Both adds are queued without waiting. The list is answered only after both land, soonest
    // first: 13:00 before 18:00.
    center->add(reminder("late", "l", once(2024, 5, 6, 18, 0)));
    center->add(reminder("soon", "s", once(2024, 5, 6, 13, 0)));
    std::optional<std::vector<notify::Request>> listed;
    center->getPendingRequests([&](std::vector<notify::Request> requests) { listed = requests; });
    settle();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ((*listed)[0].identifier, "soon");
    // Compared whole, so the stored request equals the one asked for in every field.
    EXPECT_EQ((*listed)[1], reminder("late", "l", once(2024, 5, 6, 18, 0)));
}

struct ZoneCase {
    const char* zone;
    int year, month, day;  // the day before the change, at noon
    std::vector<std::string> expected;
};

void PrintTo(const ZoneCase& c, std::ostream* out) {
    *out << c.zone;
}

class DaylightSavingTest : public CenterFixture, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(DaylightSavingTest, DailyNineFiresAtNineLocalOnBothSides) {
    const auto& c = GetParam();
    foundation::useTimeZoneForTests(c.zone);
    // Noon on the day before the change, in the case's zone.
    foundation::Clock::useManual(localDate(c.year, c.month, c.day, 12).unixTime());
    ASSERT_EQ(add(reminder("daily", "Stretch", daily(9, 0), true)), "");
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        auto next = center->nextDeliveryDate("daily");
        ASSERT_TRUE(next);
        EXPECT_EQ(localText(*next), c.expected[i]);
        // advanceTo stops one second short, then steps onto the time, so an early fire would be
        // seen.
        advanceTo(*next);
        ASSERT_EQ(delegate.presented.size(), i + 1);
        // presentedAt is the wall clock at presentation, so the actual fire time, not just the
        // computed date, must be 09:00 local on both sides of the change.
        EXPECT_EQ(localText(Date::fromUnix(delegate.presentedAt[i])), c.expected[i]);
    }
    ASSERT_TRUE(waitForNotifyCalls(c.expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Zones, DaylightSavingTest,
    ::testing::Values(
        ZoneCase{"America/New_York",
                 2024,
                 3,
                 8,
                 {"2024-03-09 09:00:00", "2024-03-10 09:00:00", "2024-03-11 09:00:00"}},
        ZoneCase{"Europe/Berlin", 2024, 10, 26, {"2024-10-27 09:00:00", "2024-10-28 09:00:00"}}),
    [](const auto& info) { return "zone" + std::to_string(info.index); });

TEST_F(NotificationCenterTest, MissedWhileNotRunningIsDeliveredOnceAtStartWithItsOwnTime) {
    ASSERT_EQ(add(reminder("daily", "Water the plants", daily(9, 0), true, "balcony")), "");
    ASSERT_EQ(add(reminder("once", "Dentist", once(2024, 5, 7, 10, 0))), "");
    center.reset();  // the program quits

    // Three days on: the daily 09:00 on 7, 8 and 9 May and the one-off on 7 May at 10:00 were all
    // missed. Each is delivered once, with its first missed time.
    foundation::Clock::useManual(localDate(2024, 5, 9, 12).unixTime());
    center = makeCenter();
    settle();

    ASSERT_EQ(delegate.presented.size(), 2u);
    EXPECT_EQ(delegate.presented[0].request.identifier, "daily");
    EXPECT_EQ(localText(delegate.presented[0].date), "2024-05-07 09:00:00");
    EXPECT_EQ(delegate.presented[1].request.identifier, "once");
    EXPECT_EQ(localText(delegate.presented[1].date), "2024-05-07 10:00:00");
    ASSERT_TRUE(waitForNotifyCalls(2));
    // Marked with the time each was due.
    EXPECT_TRUE(server.calls()[0].body.startsWith("balcony\nMay 7, 2024"))
        << server.calls()[0].body.toStdString();
    // The time is checked by substring only, leaving the rest of the format open.
    EXPECT_TRUE(server.calls()[0].body.contains("9:00")) << server.calls()[0].body.toStdString();
    EXPECT_TRUE(server.calls()[1].body.startsWith("May 7, 2024"))
        << server.calls()[1].body.toStdString();
    EXPECT_TRUE(server.calls()[1].body.contains("10:00")) << server.calls()[1].body.toStdString();

    // The repeating one goes on from its next occurrence; the one-off one is gone, on disk too.
    EXPECT_EQ(identifiers(), std::vector<std::string>{"daily"});
    // The next one after 9 May 12:00 is 10 May 09:00.
    EXPECT_EQ(localText(*center->nextDeliveryDate("daily")), "2024-05-10 09:00:00");
    center.reset();
    center = makeCenter();
    settle();
    // A second start must not deliver again, so the deliveries were recorded on disk.
    EXPECT_EQ(delegate.presented.size(), 2u) << "a missed request was delivered twice";
    EXPECT_EQ(identifiers(), std::vector<std::string>{"daily"});
    // The daily reminder still fires normally afterwards.
    advanceTo(localDate(2024, 5, 10, 9));
    EXPECT_EQ(delegate.presented.size(), 3u);
}

// The disk fills up once the store is open, reminders are delivered, and the disk has room again
// before the program ends: what delivery changed reaches the disk, and the next start delivers
// nothing a second time.
TEST_F(NotificationCenterTest, WhatWasDeliveredOnAFullDiskIsNotDeliveredAgainAtTheNextStart) {
    ASSERT_EQ(add(reminder("daily", "Water the plants", daily(9, 0), true)), "");
    ASSERT_EQ(add(reminder("once", "Dentist", once(2024, 5, 7, 10, 0))), "");
    center.reset();

    foundation::Clock::useManual(localDate(2024, 5, 9, 12).unixTime());
    // Keeps messages printed while the disk is full out of the test output; GetCapturedStderr
    // below ends the capture.
    testing::internal::CaptureStderr();
    center = makeCenter();
    {
        // Writes fail while full is in scope.
        testsupport::FullDisk full;
        settle();  // the missed reminders are delivered
        EXPECT_EQ(delegate.presented.size(), 2u);
    }
    // The centre is destroyed after full is gone, so what delivery changed can reach the disk now.
    center.reset();  // the program quits once the disk has room again
    testing::internal::GetCapturedStderr();

    center = makeCenter();
    settle();
    EXPECT_EQ(delegate.presented.size(), 2u) << "a reminder was delivered a second time";
    EXPECT_EQ(identifiers(), std::vector<std::string>{"daily"});
    EXPECT_EQ(localText(*center->nextDeliveryDate("daily")), "2024-05-10 09:00:00");
}

TEST_F(NotificationCenterTest, WallClockChangesRearmTheTimer) {
    ASSERT_EQ(add(reminder("daily", "d", daily(9, 0), true)), "");
    // From 6 May 12:00 the next 09:00 is the following morning.
    EXPECT_EQ(localText(*center->nextDeliveryDate("daily")), "2024-05-07 09:00:00");

    // Set back to the morning: today's 09:00 is ahead again.
    foundation::Clock::useManual(localDate(2024, 5, 6, 8, 30).unixTime());
    // systemClockChanged must work out the next delivery again from the new wall clock.
    center->systemClockChanged();
    EXPECT_EQ(localText(*center->nextDeliveryDate("daily")), "2024-05-06 09:00:00");
    advanceTo(localDate(2024, 5, 6, 9));
    ASSERT_EQ(delegate.presented.size(), 1u);

    // Set forward past two occurrences: delivered once, then on from the next.
    foundation::Clock::useManual(localDate(2024, 5, 8, 12).unixTime());
    center->systemClockChanged();
    settle();
    ASSERT_EQ(delegate.presented.size(), 2u);
    EXPECT_EQ(localText(delegate.presented[1].date), "2024-05-07 09:00:00");
    EXPECT_EQ(localText(*center->nextDeliveryDate("daily")), "2024-05-09 09:00:00");
}

TEST_F(NotificationCenterTest, ResumeFromSleepDeliversWhatCameDueMeanwhile) {
    // Replaces the fixture's centre with one that watches the clock; the fixture points that watch
    // at the private bus.
    center = makeCenter(true);
    ASSERT_EQ(add(reminder("daily", "d", daily(9, 0), true)), "");
    resumeAfterTwoDaysAsleep();
}

// A start keeps off the system bus until its first frame, and listens for the resume from then.
TEST_F(NotificationCenterTest, ResumeFromSleepIsHeardOnceTheStartGateOpens) {
    // The centre is made while the gate is held, so it must start listening for the resume only
    // after the gate opens.
    foundation::StartGate::hold();
    center = makeCenter(true);
    foundation::StartGate::open();
    ASSERT_EQ(add(reminder("daily", "d", daily(9, 0), true)), "");
    resumeAfterTwoDaysAsleep();
}

TEST_F(NotificationCenterTest, OnlyItsOwnNotificationsOpenAReminder) {
    ASSERT_EQ(add(reminder("A", "a", once(2024, 5, 6, 12, 5))), "");
    ASSERT_EQ(add(reminder("B", "b", once(2024, 5, 6, 12, 6))), "");
    advanceTo(localDate(2024, 5, 6, 12, 5));
    ASSERT_TRUE(waitForNotifyCalls(1));
    // The id the server gave A's notification.
    uint idA = server.calls()[0].id;

    // Of the three opens below, only the plain open of A reaches the delegate.
    server.open(idA + 1000);     // a notification of another program
    server.open(idA, "snooze");  // an action it never offered
    server.open(idA);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !delegate.received.empty(); }));
    // Once closed, opening A again must give no response.
    server.close(idA);
    server.open(idA);  // gone from the screen

    advanceTo(localDate(2024, 5, 6, 12, 6));
    ASSERT_TRUE(waitForNotifyCalls(2));
    // Opening B's notification gives the second and last response.
    server.open(server.calls()[1].id);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return delegate.received.size() >= 2; }));

    ASSERT_EQ(delegate.received.size(), 2u);
    EXPECT_EQ(delegate.received[0].notification.request.identifier, "A");
    EXPECT_EQ(delegate.received[0].actionIdentifier, "default");
    EXPECT_EQ(delegate.received[1].notification.request.identifier, "B");
}

TEST_F(NotificationCenterTest, WillPresentDecidesWhatIsShownAndSounded) {
    struct Case {
        unsigned presentation;
        bool banner;
        bool sound;
    } cases[] = {
        {notify::kPresentNone, false, false},
        {notify::kPresentSound, false, true},
        {notify::kPresentBanner, true, false},
        {notify::kPresentBanner | notify::kPresentSound, true, true},
    };
    // Minutes 1 to 4 give each case its own request and time.
    int minute = 1;
    for (const auto& c : cases) {
        delegate.presentation = c.presentation;
        std::string id = "r" + std::to_string(minute);
        ASSERT_EQ(add(reminder(id, id, once(2024, 5, 6, 12, minute))), "");
        advanceTo(localDate(2024, 5, 6, 12, minute));
        ++minute;
        // A sound is played through playSound only when kPresentSound is set.
        EXPECT_EQ(sounds.size(), c.sound ? 1u : 0u) << id;
        sounds.clear();
    }
    // Only the banners asked for arrive, in order.
    ASSERT_TRUE(waitForNotifyCalls(2));
    testsupport::pumpUntil([] { return true; });
    ASSERT_EQ(server.calls().size(), 2u);
    // r3 and r4 are the two cases with kPresentBanner.
    EXPECT_EQ(server.calls()[0].summary, "r3");
    EXPECT_EQ(server.calls()[1].summary, "r4");
}

TEST_F(NotificationCenterTest, AuthorizationFollowsTheNotificationServer) {
    auto ask = [&](notify::NotificationCenter& c) {
        std::optional<bool> granted;
        // The answer arrives asynchronously, hence the pumping in ask.
        c.requestAuthorization(notify::kPresentBanner | notify::kPresentSound,
                               [&](bool ok, const std::string&) { granted = ok; });
        EXPECT_TRUE(testsupport::pumpUntil([&] { return granted.has_value(); }));
        return granted.value_or(false);
    };
    EXPECT_EQ(center->authorizationStatus(), notify::AuthorizationStatus::notDetermined);
    EXPECT_TRUE(ask(*center));
    EXPECT_EQ(center->authorizationStatus(), notify::AuthorizationStatus::authorized);

    // With the server gone, the next request is denied and the status follows.
    server.unregister();
    EXPECT_FALSE(ask(*center));
    EXPECT_EQ(center->authorizationStatus(), notify::AuthorizationStatus::denied);

    notify::NotificationCenter::Options noBus;
    noBus.connection = QDBusConnection(QString());
    noBus.watchSystemClock = false;
    // Its own store file, so it does not share the fixture centre's.
    noBus.storeFile = dataHome / "other.sqlite3";
    notify::NotificationCenter withoutBus(noBus);
    EXPECT_FALSE(ask(withoutBus));
}

}  // namespace
