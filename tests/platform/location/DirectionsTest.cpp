/*
 * Tests building and opening a directions address from latitude and longitude text. Only finite
 * numbers within range, with surrounding spaces trimmed, give an address. A configured service
 * template is used only when it is a web address with a host and both {lat} and {lon}
 * placeholders; otherwise the default service is used.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Preferences.hpp"
#include "platform/location/Directions.hpp"
#include "platform/location/Settings.hpp"
#include "support/BrowserCatcher.hpp"
#include "support/FreshData.hpp"

namespace {

// Each test gets fresh data and a BrowserCatcher that records, in browser.opened, each address the
// code opens.
class DirectionsTest : public testsupport::FreshData {
  protected:
    testsupport::BrowserCatcher browser;
};

TEST_F(DirectionsTest, BuildsAddressOnlyFromFiniteCoordinatesInRange) {
    struct Case {
        const char* latitude;
        const char* longitude;
        std::optional<std::string> expected;
    };
    const std::string base = "https://www.openstreetmap.org/directions?to=";
    const Case cases[] = {
        {"52.52", "13.405", base + "52.52,13.405"},
        {"-33.8688", "151.2093", base + "-33.8688,151.2093"},
        {" 40.7128 ", "-74.006", base + "40.7128,-74.006"},
        {"90", "-180", base + "90,-180"},
        {"0", "0", base + "0,0"},
        {"1e1", "2", base + "10,2"},
        {"+5", "6", base + "5,6"},
        {"nan", "13", std::nullopt},
        {"52", "NaN", std::nullopt},
        {"inf", "0", std::nullopt},
        {"0", "-infinity", std::nullopt},
        {"90.0001", "0", std::nullopt},
        {"0", "180.5", std::nullopt},
        {"1e400", "0", std::nullopt},
        {"", "", std::nullopt},
        {"52.52abc", "13", std::nullopt},
        {"52,52", "13", std::nullopt},
        {"0x1A", "0", std::nullopt},
        {"52.52", "13.405&from=evil", std::nullopt},
        {"javascript:alert(1)", "0", std::nullopt},
    };
    // Numbers come out in a short form, so "1e1" gives 10 and "+5" gives 5; hex, commas, trailing
    // text, an overflowing exponent and anything past ±90 or ±180 give nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.latitude) + " | " + c.longitude);
        EXPECT_EQ(location::directionsURL(c.latitude, c.longitude), c.expected);
    }
}

TEST_F(DirectionsTest, OpensTheAddressAndNothingForBadCoordinates) {
    EXPECT_TRUE(location::openDirections("48.8584", "2.2945"));
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened[0], "https://www.openstreetmap.org/directions?to=48.8584,2.2945");

    // Unreadable coordinates make openDirections return false and open nothing.
    EXPECT_FALSE(location::openDirections("nan", "nan"));
    EXPECT_FALSE(location::openDirections("", "2"));
    EXPECT_EQ(browser.opened.size(), 1u) << "no directions to 0,0 for unreadable coordinates";
}

TEST_F(DirectionsTest, UsesTheConfiguredServiceButOnlyAWebOne) {
    auto& preferences = foundation::Preferences::standard();
    preferences.setString(location::settings::kDirectionsKey,
                          "http://maps.example.org/route?dest={lat}%2C{lon}");
    // Only the placeholders are replaced; the rest of the template, %2C included, is kept as
    // written.
    EXPECT_EQ(location::directionsURL("1.5", "2.5"),
              "http://maps.example.org/route?dest=1.5%2C2.5");

    for (const char* refused :
         {"file:///tmp/x?{lat},{lon}", "javascript:{lat}{lon}",
          "https://maps.example.org/no-placeholders", "not an address", "https:///{lat},{lon}"}) {
        SCOPED_TRACE(refused);
        preferences.setString(location::settings::kDirectionsKey, refused);
        // Each refused template falls back to the default service instead of producing no address.
        EXPECT_EQ(location::directionsURL("1.5", "2.5"),
                  "https://www.openstreetmap.org/directions?to=1.5,2.5");
    }
}

}  // namespace

