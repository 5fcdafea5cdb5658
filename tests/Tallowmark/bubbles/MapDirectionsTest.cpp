/*
 * Checks that openMapDirections turns a memo's latitude and longitude into one directions address
 * and hands it on to be opened, which the browser catcher sees for the https, http, file and geo
 * schemes and lists in opened. The fixture's placeAt builds the memo each test passes in, setting
 * only its type and coordinates. Coordinates that are not finite numbers within range open nothing
 * and make the call return false. A directions template from the setting is used only when it is a
 * web address, and a place that opens nothing leaves a one-line notice on the test host.
 */
#include "Tallowmark/bubbles/MapDirections.hpp"

#include <gtest/gtest.h>

#include <QObject>
#include <QUrl>
#include <string>
#include <vector>

#include "platform/foundation/Preferences.hpp"
#include "platform/location/Settings.hpp"
#include "platform/ui/host/Notice.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/BrowserCatcher.hpp"
#include "support/FreshData.hpp"

namespace {

class MapDirectionsTest : public testsupport::FreshData {
  protected:
    testsupport::BrowserCatcher browser{"https", "http", "file", "geo"};
    static tallowmark::MemoItem placeAt(std::string latitude, std::string longitude) {
        tallowmark::MemoItem memo;
        memo.type = "6";
        memo.latitude = std::move(latitude);
        memo.longitude = std::move(longitude);
        return memo;
    }
};

TEST_F(MapDirectionsTest, OpensDirectionsOnlyToAPlaceThatIsOne) {
    struct Case {
        const char* latitude;
        const char* longitude;
        const char* opened;  // nullptr: nothing opens
    };
    // The first two cases lie on either side of zero and show the coordinates copied into the
    // address as they were typed. The rest are not a finite number, carry extra query text, or
    // give a latitude past 90.
    const Case cases[] = {
        {"48.85837", "2.294481", "https://www.openstreetmap.org/directions?to=48.85837,2.294481"},
        {"-33.8568", "151.2153", "https://www.openstreetmap.org/directions?to=-33.8568,151.2153"},
        {"nan", "2", nullptr},
        {"48", "inf", nullptr},
        {"", "", nullptr},
        {"abc", "def", nullptr},
        {"48.8&x=1", "2", nullptr},
        {"91", "2", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.latitude) + "," + c.longitude);
        // Cleared for every case, so each case's expectation counts only the addresses that case
        // opened.
        browser.opened.clear();
        bool opened = tallowmark::openMapDirections(placeAt(c.latitude, c.longitude));
        if (c.opened) {
            EXPECT_TRUE(opened);
            ASSERT_EQ(browser.opened.size(), 1u);
            EXPECT_EQ(browser.opened[0], c.opened);
        } else {
            EXPECT_FALSE(opened);
            EXPECT_TRUE(browser.opened.empty());
        }
    }
}

TEST_F(MapDirectionsTest, OnlyWebAddressesFromTheSettingAreOpened) {
    auto& preferences = foundation::Preferences::standard();
    // {lat} and {lon} in the setting are replaced by the memo's coordinates, so 1.5 and 2.5 give
    // route?to=1.5,2.5.
    preferences.setString(location::settings::kDirectionsKey,
                          "http://maps.example/route?to={lat},{lon}");
    ASSERT_TRUE(tallowmark::openMapDirections(placeAt("1.5", "2.5")));
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened[0], "http://maps.example/route?to=1.5,2.5");

    browser.opened.clear();
    // A file address in the setting is not opened; the call still opens exactly one address, the
    // default service's.
    preferences.setString(location::settings::kDirectionsKey, "file:///bin/sh?{lat},{lon}");
    tallowmark::openMapDirections(placeAt("1.5", "2.5"));
    ASSERT_EQ(browser.opened.size(), 1u) << "the default service stands in";
    EXPECT_EQ(browser.opened[0].rfind("https://www.openstreetmap.org/", 0), 0u);
}

// A tap that opens nothing says why, in one line over the window.
TEST_F(MapDirectionsTest, APlaceThatOpensNothingSaysWhyInTheWindow) {
    ui::TestHost host;
    EXPECT_FALSE(tallowmark::openMapDirections(placeAt("nan", "2")));
    EXPECT_EQ(ui::shownNotice(host.host()), "This location memo has no position to show on a map");
}

}  // namespace
