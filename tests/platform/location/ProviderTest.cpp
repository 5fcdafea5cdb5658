/*
 * Tests the location Provider and the shared PositionSource it listens to. Each test sets the
 * position text in TALLOWMARK_POSITION before a provider opens the source. Time is manual, so
 * waits end only when advance moves the clock. The cases cover the start gate, parsing of that
 * text, waitForFix with its timeout and single answer, deliveries and notices, the source keeping
 * its last fix, stopping and restarting, and the mapping of source events to authorization states.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/StartGate.hpp"
#include "platform/location/Authorization.hpp"
#include "platform/location/PositionSource.hpp"
#include "platform/location/Provider.hpp"
#include "support/ManualTime.hpp"

namespace {

using location::Authorization;
using location::Fix;
using location::PositionSource;
using location::Provider;
using location::SourceEvent;

// Each test chooses the stand-in position (or a broken one) before the source is opened.
class ProviderTest : public testsupport::ManualTime {
  protected:
    void SetUp() override {
        ManualTime::SetUp();
        // The earlier value is kept so TearDown can restore it, or unset the variable if there was
        // none.
        if (const char* old = std::getenv("TALLOWMARK_POSITION"))
            saved_ = old;
        PositionSource::resetForTests();
    }
    void TearDown() override {
        // The gate is opened again in case a test left it held, so later tests do not start with
        // held work.
        foundation::StartGate::open();
        PositionSource::resetForTests();
        if (saved_)
            setenv("TALLOWMARK_POSITION", saved_->c_str(), 1);
        else
            unsetenv("TALLOWMARK_POSITION");
        ManualTime::TearDown();
    }
    static void standIn(const char* text) { setenv("TALLOWMARK_POSITION", text, 1); }
    // A fix at the given coordinate, stamped with kStartWallTime.
    static Fix fixAt(double lat, double lon) { return Fix{{lat, lon}, 5.0, kStartWallTime}; }

    // Records every answer of waitForFix.
    struct Answers {
        std::vector<std::optional<Fix>> received;
        // The callback captures this, so the Answers must outlive any pending wait.
        auto collector() {
            return [this](std::optional<Fix> fix) { received.push_back(fix); };
        }
    };

  private:
    std::optional<std::string> saved_;
};

// The program holds its start's work until its window's first frame: the source opens then, and
// a provider made before it gets its position once it is open.
TEST_F(ProviderTest, TheSourceOpensWhenTheStartsHeldWorkRuns) {
    standIn("52.52,13.405");
    foundation::StartGate::hold();
    Provider provider;
    EXPECT_TRUE(provider.isUpdating());
    // While the gate is held, running the main queue does not open the source, so the provider has
    // neither status nor location.
    foundation::MainQueue::runPending();
    EXPECT_FALSE(provider.locationStatus());
    EXPECT_FALSE(provider.lastLocation());
    EXPECT_FALSE(PositionSource::shared().hasSource());

    // Opening the gate releases the held work; the next queue run opens the source and brings the
    // provider its position.
    foundation::StartGate::open();
    foundation::MainQueue::runPending();
    ASSERT_TRUE(provider.locationStatus());
    EXPECT_EQ(*provider.locationStatus(), Authorization::authorizedWhenInUse);
    ASSERT_TRUE(provider.lastLocation());
    EXPECT_EQ(provider.lastLocation()->coordinate, (location::Coordinate{52.52, 13.405}));
}

TEST_F(ProviderTest, StandInPositionIsReportedAsUseWhileRunning) {
    standIn("52.52,13.405");
    Provider provider;
    // Status and location come only on a later queue turn, not from the constructor, though
    // isUpdating is true at once.
    EXPECT_FALSE(provider.locationStatus());
    EXPECT_FALSE(provider.lastLocation());
    EXPECT_TRUE(provider.isUpdating());
    foundation::MainQueue::runPending();
    ASSERT_TRUE(provider.locationStatus());
    EXPECT_EQ(*provider.locationStatus(), Authorization::authorizedWhenInUse);
    ASSERT_TRUE(provider.lastLocation());
    EXPECT_EQ(provider.lastLocation()->coordinate, (location::Coordinate{52.52, 13.405}));

    Answers answers;
    provider.waitForFix(Provider::kFirstFixWait, answers.collector());
    // With a fix already known, waitForFix answers with it on the next queue run.
    foundation::MainQueue::runPending();
    ASSERT_EQ(answers.received.size(), 1u);
    ASSERT_TRUE(answers.received[0]);
    EXPECT_DOUBLE_EQ(answers.received[0]->coordinate.latitude, 52.52);
}

TEST_F(ProviderTest, UnusableStandInMeansNoSourceAndNoPosition) {
    // Refused texts: empty, one number, non-numbers, out of range, NaN, infinity, three parts, hex
    // and a semicolon.
    for (const char* text : {"", "52.52", "abc,def", "91,0", "0,181", "nan,0", "inf,3", "1,2,3",
                             "0x10,5", "52.5;13.4"}) {
        SCOPED_TRACE(text);
        PositionSource::resetForTests();
        standIn(text);
        Provider provider;
        foundation::MainQueue::runPending();
        EXPECT_FALSE(PositionSource::shared().hasSource());
        ASSERT_TRUE(provider.locationStatus());
        EXPECT_EQ(*provider.locationStatus(), Authorization::restricted);
        EXPECT_FALSE(provider.lastLocation());
    }
}

TEST_F(ProviderTest, WaitingWithoutSourceEndsWithNothingAfterTheWait) {
    standIn("not a place");
    Provider provider;
    Answers answers;
    provider.waitForFix(Provider::kFirstFixWait, answers.collector());
    // 10 ms before the wait ends nothing has come; at its end exactly one empty answer arrives.
    advance(Provider::kFirstFixWait - 0.01);
    EXPECT_TRUE(answers.received.empty());
    advance(0.01);
    ASSERT_EQ(answers.received.size(), 1u);
    EXPECT_FALSE(answers.received[0]) << "a missing position must never become 0,0";
    advance(60);
    EXPECT_EQ(answers.received.size(), 1u);
}

TEST_F(ProviderTest, FirstFixDuringTheWaitAnswersAtOnceAndOnlyOnce) {
    standIn("not a place");
    Provider provider;
    Answers answers;
    provider.waitForFix(Provider::kFirstFixWait, answers.collector());
    advance(1);
    // A delivered fix answers the wait through the main queue, and the later timeout adds nothing.
    PositionSource::shared().deliver({fixAt(48.8566, 2.3522)});
    foundation::MainQueue::runPending();
    ASSERT_EQ(answers.received.size(), 1u);
    ASSERT_TRUE(answers.received[0]);
    EXPECT_EQ(answers.received[0]->coordinate, (location::Coordinate{48.8566, 2.3522}));
    advance(Provider::kFirstFixWait);
    EXPECT_EQ(answers.received.size(), 1u);
}

TEST_F(ProviderTest, ProviderGoneBeforeTheWaitEndsAnswersNothing) {
    standIn("not a place");
    Answers answers;
    {
        Provider provider;
        provider.waitForFix(Provider::kFirstFixWait, answers.collector());
    }
    // The provider was destroyed inside the block, so its wait never calls the collector, even
    // long after.
    advance(Provider::kFirstFixWait * 2);
    EXPECT_TRUE(answers.received.empty());
}

TEST_F(ProviderTest, OnlyTheNewestOfADeliveryIsKeptWithOneNotice) {
    standIn("not a place");
    Provider provider;
    foundation::MainQueue::runPending();
    int notices = 0;
    auto subscription = provider.subscribe([&] { ++notices; });

    // An empty delivery changes nothing and announces nothing.
    provider.positionsDelivered({});
    EXPECT_EQ(notices, 0);
    EXPECT_FALSE(provider.lastLocation());

    provider.positionsDelivered({fixAt(1, 1), fixAt(2, 2), fixAt(3, 3)});
    EXPECT_EQ(notices, 1);
    ASSERT_TRUE(provider.lastLocation());
    EXPECT_EQ(provider.lastLocation()->coordinate, (location::Coordinate{3, 3}));

    // Setting the same location and two equal authorization changes each notify, so 1 + 3 gives 4
    // notices.
    provider.setLastLocation(provider.lastLocation());
    provider.authorizationChanged(Authorization::denied);
    provider.authorizationChanged(Authorization::denied);
    EXPECT_EQ(notices, 4) << "every change is announced, also to an equal value";
}

TEST_F(ProviderTest, SourceHandsItsLastFixToEachNewProvider) {
    standIn("not a place");
    auto first = std::make_unique<Provider>();
    PositionSource::shared().deliver({fixAt(35.6762, 139.6503)});
    first.reset();
    // The source stops updating when its last provider is gone but keeps the fix.
    EXPECT_FALSE(PositionSource::shared().isUpdating());

    Provider second;
    // The kept fix reaches the new provider only on its first queue run.
    EXPECT_FALSE(second.lastLocation()) << "a new provider reports on a later turn";
    foundation::MainQueue::runPending();
    ASSERT_TRUE(second.lastLocation());
    EXPECT_EQ(second.lastLocation()->coordinate, (location::Coordinate{35.6762, 139.6503}));
}

TEST_F(ProviderTest, StoppedProviderIgnoresPositionsUntilRestarted) {
    standIn("not a place");
    Provider provider;
    Provider other;
    provider.stopUpdatingLocation();
    // The source keeps updating while any provider wants updates, stops with the last one and
    // starts again when one restarts.
    EXPECT_TRUE(PositionSource::shared().isUpdating()) << "the other provider still wants updates";
    PositionSource::shared().deliver({fixAt(10, 10)});
    // A stopped provider ignores a delivery that a running one takes.
    EXPECT_FALSE(provider.lastLocation());
    EXPECT_TRUE(other.lastLocation());

    other.stopUpdatingLocation();
    EXPECT_FALSE(PositionSource::shared().isUpdating());
    provider.startUpdatingLocation();
    EXPECT_TRUE(PositionSource::shared().isUpdating());
    PositionSource::shared().deliver({fixAt(11, 11)});
    ASSERT_TRUE(provider.lastLocation());
    EXPECT_EQ(provider.lastLocation()->coordinate, (location::Coordinate{11, 11}));
}

TEST_F(ProviderTest, PositionsOutsideTheEarthAreDropped) {
    standIn("not a place");
    Provider provider;
    // A NaN latitude and a longitude of 200 are dropped before they reach a provider or become the
    // source's last fix.
    PositionSource::shared().deliver({fixAt(std::nan(""), 0), fixAt(0, 200)});
    EXPECT_FALSE(provider.lastLocation());
    EXPECT_FALSE(PositionSource::shared().lastFix());
}

TEST_F(ProviderTest, ServiceAnswersMapToAuthorizationStates) {
    struct Case {
        SourceEvent event;
        Authorization expected;
    };
    const Case cases[] = {
        {SourceEvent::none, Authorization::notDetermined},
        {SourceEvent::positionReceived, Authorization::authorizedWhenInUse},
        {SourceEvent::fixedPosition, Authorization::authorizedWhenInUse},
        {SourceEvent::accessRefused, Authorization::denied},
        {SourceEvent::serviceClosed, Authorization::restricted},
        {SourceEvent::noSource, Authorization::restricted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(location::name(c.expected)));
        EXPECT_EQ(location::authorizationFor(c.event), c.expected);
    }
    // Nothing the program asks for leads to background use.
    for (const auto& c : cases)
        EXPECT_NE(location::authorizationFor(c.event), Authorization::authorizedAlways);
}

TEST_F(ProviderTest, RefusalReachesEveryProviderAndAPositionLaterAuthorizes) {
    standIn("not a place");
    Provider provider;
    foundation::MainQueue::runPending();
    // A refusal sets the provider to denied, and a later delivered position sets
    // authorizedWhenInUse again.
    PositionSource::shared().report(SourceEvent::accessRefused);
    ASSERT_TRUE(provider.locationStatus());
    EXPECT_EQ(*provider.locationStatus(), Authorization::denied);
    PositionSource::shared().deliver({fixAt(1, 2)});
    EXPECT_EQ(*provider.locationStatus(), Authorization::authorizedWhenInUse);
}

}  // namespace
