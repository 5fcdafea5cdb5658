/*
 * Checks a notification center through Observers objects, each bound to one center and registering
 * handlers by name. Posts made on the test's own thread reach handlers at once, in registration
 * order. A second registration by the same owner replaces the first, and owners that are destroyed
 * or stop observing drop out. Handlers may change registrations and post again while delivery
 * runs. Posts from another thread wait on the main queue until MainQueue::runPending delivers them
 * on the main thread.
 */
#include "platform/foundation/NotificationCenter.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/ManualTime.hpp"

using foundation::MainQueue;
using foundation::Notification;
using foundation::NotificationCenter;
using foundation::Observers;

namespace {

class NotificationCenterTest : public testsupport::ManualTime {
  protected:
    // Declared in the fixture, so it outlives the Observers made in each test body, which are
    // destroyed first when the test ends.
    NotificationCenter center;
    // Handlers append here, so each test checks both which handlers ran and in what order.
    std::vector<std::string> log;
};

TEST_F(NotificationCenterTest, DeliversAtOnceInRegistrationOrderWithThePayload) {
    Observers first(center), second(center);
    first.observe("RECORD_NAME",
                  [&](const Notification& n) { log.push_back("1:" + n.objectText()); });
    second.observe("RECORD_NAME", [&](const Notification& n) {
        // info<bool> gives a pointer that is checked before reading, so a missing flag logs none.
        const bool* isCheck = n.info<bool>("isCheck");
        log.push_back("2:" + std::string(isCheck && *isCheck ? "checked" : "none"));
    });
    // The object is a std::string, which objectText returns as is, and the info map carries the
    // flag read by the second handler.
    center.post("RECORD_NAME", std::string("Walk"), {{"isCheck", true}});
    EXPECT_EQ(log, (std::vector<std::string>{"1:Walk", "2:checked"}));
    // No observer is registered for OTHER, so the log keeps its two entries.
    center.post("OTHER");
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(NotificationCenterTest, RegisteringAgainReplacesSoEachPostRunsOneHandler) {
    Observers owner(center);
    owner.observe("TRASH_ITEM", [&](const Notification&) { log.push_back("old"); });
    owner.observe("TRASH_ITEM", [&](const Notification&) { log.push_back("new"); });
    // One owner and one name leave one registration, whatever the number of observe calls.
    EXPECT_EQ(center.observerCount("TRASH_ITEM"), 1u);
    center.post("TRASH_ITEM");
    EXPECT_EQ(log, (std::vector<std::string>{"new"}));
}

TEST_F(NotificationCenterTest, OwnersThatGoAwayOrStopObservingAreNotCalled) {
    auto gone = std::make_unique<Observers>(center);
    Observers stopping(center), staying(center);
    gone->observe("A", [&](const Notification&) { log.push_back("gone"); });
    stopping.observe("A", [&](const Notification&) { log.push_back("stopping"); });
    staying.observe("A", [&](const Notification&) { log.push_back("staying"); });
    // Destroying the owner removes its registration, as the count of 1 below shows.
    gone.reset();
    stopping.stopObserving("A");
    center.post("A");
    EXPECT_EQ(log, (std::vector<std::string>{"staying"}));
    EXPECT_EQ(center.observerCount("A"), 1u);
}

TEST_F(NotificationCenterTest, HandlersMayChangeRegistrationsAndPostDuringDelivery) {
    auto victim = std::make_unique<Observers>(center);
    Observers first(center), late(center);
    first.observe("A", [&](const Notification&) {
        log.push_back("first");
        victim.reset();  // removed before its turn: skipped
        // Added during delivery of A, it is not called in that delivery; it runs only on the next
        // post of A.
        late.observe("A", [&](const Notification&) { log.push_back("late"); });
        first.stopObserving("A");  // a handler removing itself keeps running safely
        // The nested post is delivered at once, before this handler resumes, giving first, B,
        // first-end.
        center.post("B");
        log.push_back("first-end");
    });
    victim->observe("A", [&](const Notification&) { log.push_back("victim"); });
    Observers b(center);
    b.observe("B", [&](const Notification&) { log.push_back("B"); });
    center.post("A");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "B", "first-end"}));
    log.clear();
    // first has stopped observing and victim is gone, so late is the only handler left.
    center.post("A");
    EXPECT_EQ(log, (std::vector<std::string>{"late"}));
}

TEST_F(NotificationCenterTest, PostsFromOtherThreadsAreDeliveredOnTheMainQueue) {
    Observers owner(center);
    bool onMain = false;
    owner.observe("FromiCloudOK", [&](const Notification& n) {
        onMain = MainQueue::isMainThread();
        log.push_back(n.objectText());
    });
    // The worker's post is queued rather than delivered, so the log stays empty until the queue
    // runs.
    std::thread([&] { center.post("FromiCloudOK", std::string("worker")); }).join();
    EXPECT_TRUE(log.empty());
    MainQueue::runPending();
    EXPECT_EQ(log, (std::vector<std::string>{"worker"}));
    EXPECT_TRUE(onMain);
}

TEST(NotificationObject, TextOfTheObject) {
    // objectText gives the text of a std::string or character-string object, and an empty string
    // for an int or for no object.
    EXPECT_EQ((Notification{"n", std::string("text"), {}}).objectText(), "text");
    EXPECT_EQ((Notification{"n", "chars", {}}).objectText(), "chars");
    EXPECT_EQ((Notification{"n", 42, {}}).objectText(), "");
    EXPECT_EQ((Notification{"n", {}, {}}).objectText(), "");
}

}  // namespace
