/*
 * Tests the reverse geocoder: parsing an answer into a placemark, the request it sends, its pacing
 * of one request per kMinimumInterval, its failures, and its limits on answer size and time.
 * GeocoderTest points the geocoder preference at a local server that answers /reverse with the
 * Berlin answer. It also resets the shared Geocoder around each test and collects the callback
 * results, which arrive only while events run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "EndlessServer.hpp"
#include "FloodServer.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/location/Geocoder.hpp"
#include "platform/location/Placemark.hpp"
#include "platform/location/Settings.hpp"
#include "support/FreshData.hpp"
#include "support/LocalHttpServer.hpp"

namespace {

using location::Geocoder;
using location::GeocodeResult;
using testsupport::HttpRequest;
using testsupport::HttpResponse;

// A reverse answer with every field the parser reads; the fixture serves it by default.
const char* kBerlinAnswer = R"({
  "place_id": 1, "lat": "52.5163", "lon": "13.3777", "category": "tourism",
  "name": "Brandenburger Tor", "display_name": "Brandenburger Tor, Pariser Platz, Berlin, Deutschland",
  "address": {"house_number": "1", "road": "Pariser Platz", "suburb": "Mitte", "city": "Berlin",
              "state": "Berlin", "postcode": "10117", "country": "Deutschland", "country_code": "de"}
})";

TEST(PlacemarkParsing, ReadsTheFieldsCallersUse) {
    auto place = location::parseReverseAnswer(kBerlinAnswer);
    ASSERT_TRUE(place);
    ASSERT_TRUE(place->location);
    EXPECT_DOUBLE_EQ(place->location->latitude, 52.5163);
    EXPECT_DOUBLE_EQ(place->location->longitude, 13.3777);
    EXPECT_EQ(place->name, "Brandenburger Tor");
    EXPECT_EQ(place->thoroughfare, "Pariser Platz");
    EXPECT_EQ(place->subThoroughfare, "1");
    EXPECT_EQ(place->locality, "Berlin");
    EXPECT_EQ(place->subLocality, "Mitte");
    EXPECT_EQ(place->administrativeArea, "Berlin");
    EXPECT_EQ(place->postalCode, "10117");
    EXPECT_EQ(place->country, "Deutschland");
    // The country code comes back in upper case though the answer has it in lower case.
    EXPECT_EQ(place->isoCountryCode, "DE");
}

TEST(PlacemarkParsing, FallsBackAndRefusesWhatIsNoPlace) {
    auto village = location::parseReverseAnswer(
        R"({"lat":"46.1","lon":"7.2","name":"","display_name":"Ormône, Savièse, Valais, Schweiz",
            "address":{"road":"Route de Zambotte","village":"Ormône","country":"Schweiz"}})");
    ASSERT_TRUE(village);
    // With an empty name the road is used, and a village stands in for a missing city.
    EXPECT_EQ(village->name, "Route de Zambotte");
    EXPECT_EQ(village->locality, "Ormône");

    auto nameless =
        location::parseReverseAnswer(R"({"lat":"1","lon":"2","display_name":"Sea, Far"})");
    ASSERT_TRUE(nameless);
    // With neither name nor address, the name is the first comma-separated part of display_name.
    EXPECT_EQ(nameless->name, "Sea");

    auto withoutLocation = location::parseReverseAnswer(R"({"name":"X","lat":"abc","lon":"2"})");
    ASSERT_TRUE(withoutLocation);
    // Unreadable coordinates drop the location but still give a placemark.
    EXPECT_FALSE(withoutLocation->location);

    for (const char* refused : {R"({"error":"Unable to geocode"})", "[1,2]", "not json", ""}) {
        SCOPED_TRACE(refused);
        std::string why;
        // An error object, an array, non-JSON text and empty input each give no placemark and a
        // non-empty reason.
        EXPECT_FALSE(location::parseReverseAnswer(refused, &why));
        EXPECT_FALSE(why.empty());
    }
}

class GeocoderTest : public testsupport::FreshData {
  protected:
    testsupport::LocalHttpServer server;
    std::vector<GeocodeResult> results;

    void SetUp() override {
        FreshData::SetUp();
        Geocoder::resetForTests();
        foundation::Preferences::standard().setString(location::settings::kGeocoderKey,
                                                      server.baseURL() + "/");
        server.setHandler([](const HttpRequest& request) {
            if (request.path != "/reverse")
                return HttpResponse{404, "text/plain", "no such page"};
            return HttpResponse{200, "application/json", kBerlinAnswer};
        });
    }
    void TearDown() override {
        Geocoder::resetForTests();
        FreshData::TearDown();
    }
    void ask(location::Coordinate coordinate) {
        Geocoder::shared().reverse(coordinate,
                                   [this](GeocodeResult result) { results.push_back(result); });
    }
    bool waitForResults(std::size_t count) {
        return testsupport::runEventsUntil([&] { return results.size() >= count; });
    }
};

TEST_F(GeocoderTest, SendsOnlyTheCoordinateWithAnIdentifyingAgent) {
    // The contact holds a closing parenthesis and a CR LF followed by another header line.
    foundation::Preferences::standard().setString(location::settings::kContactKey,
                                                  "mailto:me@example.org)\r\nX-Evil: 1");
    ask({52.5162746, 13.3777041});
    ASSERT_TRUE(waitForResults(1));
    ASSERT_TRUE(results[0].placemark) << results[0].error;
    EXPECT_EQ(results[0].placemark->locality, "Berlin");

    ASSERT_EQ(server.requestCount(), 1);
    const auto& request = server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/reverse");
    // Only format, lat and lon are sent, with coordinates written to seven decimals.
    EXPECT_EQ(request.query,
              (std::map<std::string, std::string>{
                  {"format", "jsonv2"}, {"lat", "52.5162746"}, {"lon", "13.3777041"}}));
    // The ')' and the CR LF are removed from the contact, so it stays inside the agent's
    // parentheses and adds no header line.
    EXPECT_EQ(request.headers.at("user-agent"), "Tallowmark/1.0 (+mailto:me@example.orgX-Evil: 1)");
    EXPECT_EQ(request.headers.count("x-evil"), 0u);
}

TEST_F(GeocoderTest, SendsAtMostOneRequestPerSecondInOrder) {
    ask({1, 1});
    ask({2, 2});
    ask({3, 3});
    ASSERT_TRUE(waitForResults(1));
    // The first request goes at once; the other two wait in the queue.
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(Geocoder::shared().queuedRequests(), 2);

    // advance moves the test clock; one millisecond short of the interval nothing more is sent.
    advance(Geocoder::kMinimumInterval - 0.001);
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(Geocoder::shared().queuedRequests(), 2);

    advance(0.001);
    // At exactly the interval the second request leaves the queue, in the order asked, with lat 2.
    EXPECT_EQ(Geocoder::shared().queuedRequests(), 1);
    ASSERT_TRUE(waitForResults(2));
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_EQ(server.requests()[1].query.at("lat"), "2.0000000");

    advance(Geocoder::kMinimumInterval);
    ASSERT_TRUE(waitForResults(3));
    EXPECT_EQ(server.requests()[2].query.at("lat"), "3.0000000");

    // After a quiet second the next request leaves at once.
    advance(5);
    ask({4, 4});
    EXPECT_EQ(Geocoder::shared().queuedRequests(), 0);
    ASSERT_TRUE(waitForResults(4));
}

TEST_F(GeocoderTest, FailuresAreReportedWithoutAPlace) {
    struct Case {
        const char* name;
        HttpResponse response;
    };
    const Case cases[] = {
        {"server error", {500, "text/plain", "down"}},
        {"no place", {200, "application/json", R"({"error":"Unable to geocode"})"}},
        {"garbage", {200, "application/json", "<html>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        server.setHandler([&](const HttpRequest&) { return c.response; });
        // Each case waits out the interval first, so its request goes at once instead of queueing
        // behind the last one.
        advance(Geocoder::kMinimumInterval);
        ask({10, 10});
        ASSERT_TRUE(waitForResults(1));
        EXPECT_FALSE(results[0].placemark);
        EXPECT_FALSE(results[0].error.empty());
    }
}

TEST_F(GeocoderTest, EndlessAndTricklingAnswersAreCutShort) {
    using locationtest::EndlessServer;
    auto& preferences = foundation::Preferences::standard();

    EndlessServer flood(EndlessServer::Manner::flood);
    preferences.setString(location::settings::kGeocoderKey, flood.baseURL() + "/");
    ask({1, 1});
    ASSERT_TRUE(waitForResults(1));
    EXPECT_FALSE(results[0].placemark);
    // A flood ends with a size error that names the byte limit.
    EXPECT_NE(results[0].error.find("larger than 1048576 bytes"), std::string::npos)
        << results[0].error;

    EndlessServer trickle(EndlessServer::Manner::trickle);
    preferences.setString(location::settings::kGeocoderKey, trickle.baseURL() + "/");
    advance(Geocoder::kMinimumInterval);
    ask({2, 2});
    // The single byte shows the answer has begun before the clock moves.
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return trickle.bytesSent() > 0; }));
    // One second short of kLookupDeadline there is still no result; the last second brings the
    // timeout error.
    advance(Geocoder::kLookupDeadline - 1);
    EXPECT_EQ(results.size(), 1u) << "still waiting within the deadline";
    advance(1);
    ASSERT_TRUE(waitForResults(2));
    EXPECT_FALSE(results[1].placemark);
    EXPECT_NE(results[1].error.find("within 60 seconds"), std::string::npos) << results[1].error;
}

// While the program is busy, Qt's network thread reads no further than a small buffer, so a
// server that sends faster than the program reads is held back by the connection; once the
// program reads again, the answer is cut at its limit and the connection closed.
TEST_F(GeocoderTest, AFloodIsHeldBackWhileTheProgramIsBusyAndCutAtTheLimit) {
    locationtest::FloodServer flood;
    foundation::Preferences::standard().setString(location::settings::kGeocoderKey,
                                                  flood.baseURL() + "/");
    ask({1, 1});
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return flood.answers() == 1; }));

    // 2 << 20 is 2 MiB.
    constexpr std::int64_t kKernelBuffers = 2 << 20;  // held by the sockets themselves
    // If the connection never holds the flood back, sentWhileBusy still returns at this amount,
    // and the check fails instead of hanging.
    const std::int64_t floodLimit = 64 * Geocoder::kMostAnswerBytes;
    // sentWhileBusy blocks this thread, so no events run while it waits.
    EXPECT_LT(flood.sentWhileBusy(1, floodLimit), kKernelBuffers);

    ASSERT_TRUE(waitForResults(1));
    EXPECT_FALSE(results[0].placemark);
    EXPECT_NE(results[0].error.find("larger than 1048576 bytes"), std::string::npos)
        << results[0].error;
    // Once the limit is reached the geocoder closes the connection, which the flood server counts
    // as a hang-up.
    EXPECT_TRUE(testsupport::runEventsUntil([&] { return flood.hangUps() == 1; }));
}

TEST_F(GeocoderTest, InvalidCoordinatesAreNeverSent) {
    ask({std::nan(""), 0});
    ask({0, INFINITY});
    ask({95, 0});
    // NaN, infinity and a latitude past 90 each give a result with no placemark, and no request
    // reaches the server.
    ASSERT_TRUE(waitForResults(3));
    for (const auto& result : results)
        EXPECT_FALSE(result.placemark);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(GeocoderTest, OnlyWebAddressesAreUsedForTheService) {
    auto& preferences = foundation::Preferences::standard();
    for (const char* refused : {"file:///etc", "ftp://example.org", "example.org", "https://"}) {
        SCOPED_TRACE(refused);
        preferences.setString(location::settings::kGeocoderKey, refused);
        // A file or ftp address, a value with no scheme and one with no host each fall back to the
        // default service.
        EXPECT_EQ(location::settings::geocoderBase(), location::settings::kDefaultGeocoder);
    }
    preferences.setString(location::settings::kGeocoderKey, "https://geo.example.org/nominatim/");
    EXPECT_EQ(location::settings::geocoderBase(), "https://geo.example.org/nominatim");
}

}  // namespace
