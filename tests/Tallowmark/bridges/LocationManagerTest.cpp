/*
 * Tests the location manager against the shared position source, which starts from the coordinate
 * in TALLOWMARK_POSITION. SetUp sets the variable before resetting the source, and TearDown resets
 * before unsetting it, so each test starts from the same position. The manager's authorization and
 * position arrive only once the main queue runs pending work. deliver pushes further positions
 * into the shared source directly.
 */
#include "Tallowmark/bridges/LocationManager.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/location/PositionSource.hpp"
#include "support/ManualTime.hpp"

namespace {

using location::Authorization;
using tallowmark::LocationManager;

class LocationManagerTest : public testsupport::ManualTime {
  protected:
    void SetUp() override {
        ManualTime::SetUp();
        // Latitude,longitude that a freshly reset position source reports.
        setenv("TALLOWMARK_POSITION", "59.3293,18.0686", 1);
        location::PositionSource::resetForTests();
    }
    void TearDown() override {
        location::PositionSource::resetForTests();
        unsetenv("TALLOWMARK_POSITION");
        ManualTime::TearDown();
    }
};

TEST_F(LocationManagerTest, AsksForUseWhileRunningAndPublishesThePosition) {
    auto manager = std::make_unique<LocationManager>();
    std::vector<std::optional<Authorization>> statuses;
    int notices = 0;
    // Counts change notices for as long as the subscription is held.
    auto subscription = manager->subscribe([&] { ++notices; });
    EXPECT_FALSE(manager->locationStatus());
    EXPECT_FALSE(manager->lastLocation());
    EXPECT_TRUE(manager->locationManager().isUpdating()) << "updates start when it is made";
    // Authorization and position are both published only here, which yields the two notices
    // counted below.
    foundation::MainQueue::runPending();
    ASSERT_TRUE(manager->locationStatus());
    EXPECT_EQ(*manager->locationStatus(), Authorization::authorizedWhenInUse)
        << "never asked for use in the background";
    ASSERT_TRUE(manager->lastLocation());
    EXPECT_DOUBLE_EQ(manager->lastLocation()->coordinate.latitude, 59.3293);
    EXPECT_DOUBLE_EQ(manager->lastLocation()->coordinate.longitude, 18.0686);
    EXPECT_EQ(notices, 2) << "one notice before each published change";
}

TEST_F(LocationManagerTest, StoppedUpdatesKeepTheLastPositionAndANewManagerStartsFromIt) {
    auto first = std::make_unique<LocationManager>();
    foundation::MainQueue::runPending();
    // Stopping through one manager stops the shared source itself.
    first->locationManager().stopUpdatingLocation();
    EXPECT_FALSE(location::PositionSource::shared().isUpdating());
    // A position delivered while stopped does not change the last location.
    location::PositionSource::shared().deliver({location::Fix{{1, 2}, 5, 0}});
    EXPECT_DOUBLE_EQ(first->lastLocation()->coordinate.latitude, 59.3293) << "stopped";
    first->locationManager().startUpdatingLocation();
    foundation::MainQueue::runPending();  // the stand-in reports again on restart
    location::PositionSource::shared().deliver({location::Fix{{3, 4}, 5, 0}});
    EXPECT_DOUBLE_EQ(first->lastLocation()->coordinate.latitude, 3);

    // A second manager starts from the last position the shared source had, not from the
    // environment.
    auto second = std::make_unique<LocationManager>();
    foundation::MainQueue::runPending();
    ASSERT_TRUE(second->lastLocation());
    EXPECT_DOUBLE_EQ(second->lastLocation()->coordinate.latitude, 3);
    // At least two, since both managers of this test were made.
    EXPECT_GE(LocationManager::madeCount(), 2u);
}

}  // namespace
