// The spare map bridge on the tile service of a local server: centred on its coordinate, the
// user's position when asked, scrolling and zooming only as configured, one more pin per update.

#include "Tallowmark/bridges/MapView.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>

#include "Tallowmark/bridges/YYAnnotation.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/location/PositionSource.hpp"
#include "platform/location/Settings.hpp"
#include "platform/location/TileLoader.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/FreshData.hpp"
#include "support/LocalHttpServer.hpp"
#include "support/TileImages.hpp"

namespace {

using tallowmark::MapConfigutation;
using tallowmark::MapView;

// The coordinate every map here is centred on, and where each pin is placed.
const location::Coordinate kPlace{48.8584, 2.2945};
// Every tile is served in this one colour, so a drawn tile can be told apart by a single pixel.
const QColor kTileColor(40, 120, 200);

class MapScreen : public ui::View {
  public:
    explicit MapScreen(MapConfigutation config) : config_(std::move(config)) {}
    // Setting this state makes the body evaluate again, which builds a fresh MapView and so
    // updates the map once more.
    ui::State<int> evaluations{0};
    ui::Element body() override {
        (void)*evaluations;  // a change evaluates the body again: one more update of the map
        return MapView{kPlace, config_}
            .element(*this, "map")
            .frame(300, 300)
            .accessibilityIdentifier("map");
    }
    // Dereferenced without a check: valid only while the map is shown.
    location::MapSurface& map() { return *findChild<location::MapSurface>("map"); }

  private:
    MapConfigutation config_;
};

class MapViewTest : public testsupport::FreshData {
  protected:
    testsupport::LocalHttpServer server;
    std::unique_ptr<ui::TestHost> host;

    void SetUp() override {
        FreshData::SetUp();
        // Caching under the fresh data home keeps tiles from earlier runs from answering, so
        // requests reach the server.
        setenv("XDG_CACHE_HOME", (dataHome / "cache").c_str(), 1);
        // Slightly north and east of kPlace (48.8590 > 48.8584, 2.2950 > 2.2945), which the pin
        // position checks rely on.
        setenv("TALLOWMARK_POSITION", "48.8590,2.2950", 1);
        location::PositionSource::resetForTests();
        location::TileLoader::resetForTests();
        // Points the tile template at the local server, with zoom, x and y filled in per tile.
        foundation::Preferences::standard().setString(location::settings::kTileKey,
                                                      server.baseURL() + "/{z}/{x}/{y}.png");
        server.setHandler([](const testsupport::HttpRequest&) {
            testsupport::HttpResponse response(200, "image/png",
                                               testsupport::solidTilePng(kTileColor));
            response.headers.push_back({"Cache-Control", "max-age=86400"});
            return response;
        });
        host = std::make_unique<ui::TestHost>(QSizeF(300, 300), ui::EdgeInsets{});
    }
    void TearDown() override {
        // The host and its views go first, before the tile loader and position source they use are
        // reset.
        host.reset();
        location::TileLoader::resetForTests();
        location::PositionSource::resetForTests();
        unsetenv("TALLOWMARK_POSITION");
        unsetenv("XDG_CACHE_HOME");
        FreshData::TearDown();
    }
    MapScreen& show(MapConfigutation config) {
        auto& screen = host->show<MapScreen>(std::move(config));
        host->pump();
        return screen;
    }
};

TEST_F(MapViewTest, AMapThatMayNotScrollShowsTheUserAndStaysWhereItIs) {
    auto& screen = show({.title = "Tower", .showsUserLocation = true});
    auto& map = screen.map();
    EXPECT_EQ(map.region().centre, kPlace);
    EXPECT_EQ(map.region().latitudeSpan, MapView::kSpanDegrees);
    EXPECT_EQ(map.region().longitudeSpan, MapView::kSpanDegrees);
    // The user's pin appears only after the position arrives, so the host is pumped until it
    // exists.
    ASSERT_TRUE(testsupport::runEventsUntil([&] {
        host->pump();
        return host->exists(ui::byId("map.user"));
    })) << "the user's position is shown";
    EXPECT_EQ(map.userLocation(), (location::Coordinate{48.8590, 2.2950}));
    auto user = host->frame(ui::byId("map.user"));
    // Screen y grows downward, so north of the centre means a y below 150.
    EXPECT_GT(user->center().x(), 150) << "east of the centre";
    EXPECT_LT(user->center().y(), 150) << "north of the centre";

    ASSERT_TRUE(host->drag(ui::byId("map"), QSizeF(80, 60)));
    // A double tap, the zoom gesture checked below.
    host->tap(ui::byId("map"), 2);
    EXPECT_EQ(map.region().centre, kPlace) << "not scrolled";
    EXPECT_EQ(map.region().latitudeSpan, MapView::kSpanDegrees) << "not zoomed";
}

TEST_F(MapViewTest, ScrollingAndZoomingFollowTheConfiguration) {
    auto& screen = show({.title = "Tower", .isZoomEnabled = true, .isScrollEnabled = true});
    auto& map = screen.map();
    EXPECT_FALSE(map.userLocation()) << "not asked for";
    ASSERT_TRUE(host->drag(ui::byId("map"), QSizeF(80, 60)));
    // Dragging the content right brings in the land to the west, so the centre's longitude falls.
    EXPECT_LT(map.region().centre.longitude, kPlace.longitude) << "dragged right: shows the west";
    EXPECT_GT(map.region().centre.latitude, kPlace.latitude) << "dragged down: shows the north";
    host->tap(ui::byId("map"), 2);
    // One double tap halves the span.
    EXPECT_NEAR(map.region().latitudeSpan, MapView::kSpanDegrees / 2, 1e-12);
}

TEST_F(MapViewTest, EachUpdateAddsOnePinAtTheCoordinate) {
    auto& screen = show({.title = "Tower"});
    // Two more evaluations after the first showing give three pins in all.
    screen.evaluations = 1;
    host->pump();
    screen.evaluations = 2;
    host->pump();
    const auto& pins = screen.map().annotations();
    ASSERT_EQ(pins.size(), 3u);
    for (const auto& pin : pins) {
        EXPECT_EQ(pin->coordinate(), kPlace);
        EXPECT_EQ(pin->title(), "Tower");
        EXPECT_EQ(pin->subtitle(), "Tower");
    }
}

TEST_F(MapViewTest, TheTilesOfTheRegionAreDrawnAsTheyArrive) {
    show({.title = "Tower"});
    ASSERT_TRUE(testsupport::runEventsUntil([&] {
        host->pump();
        // A point near the lower-left corner of the 300 × 300 map.
        return host->snapshot().pixelColor(40, 260) == kTileColor;
    })) << "the map's corner shows its tile";
    EXPECT_GT(server.requestCount(), 0);
}

TEST(YYAnnotation, StartsAtZeroWithoutTextsAndKeepsWhatIsSet) {
    tallowmark::YYAnnotation pin;
    EXPECT_EQ(pin.coordinate(), (location::Coordinate{0, 0}));
    EXPECT_FALSE(pin.title());
    EXPECT_FALSE(pin.subtitle());
    pin.setCoordinate(kPlace);
    pin.setTitle("A");
    pin.setSubtitle("B");
    EXPECT_EQ(pin.coordinate(), kPlace);
    EXPECT_EQ(pin.title(), "A");
    EXPECT_EQ(pin.subtitle(), "B");
}

}  // namespace
