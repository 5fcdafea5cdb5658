/*
 * Tests map snapshots from planning to finished picture. Planning turns a centre, span, point size
 * and pixel ratio into a zoom, scale, origin and tile grid. The snapshotter fetches those tiles
 * through the shared tile loader, stitches them, draws a pin and an attribution, and encodes a
 * JPEG. The fixture points the tile preference at a local HTTP server whose tiles are solid
 * squares coloured by position, so each sampled pixel can be traced back to the tile the plan put
 * there. Before and after each test, the fixture moves the cache into fresh data and resets the
 * loader. Hostile servers check the byte limit, the deadlines, and that one failed tile stops the
 * rest.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "EndlessServer.hpp"
#include "FloodServer.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/location/MapPicture.hpp"
#include "platform/location/MapPlan.hpp"
#include "platform/location/Settings.hpp"
#include "platform/location/Snapshotter.hpp"
#include "platform/location/TileLoader.hpp"
#include "support/FreshData.hpp"
#include "support/LocalHttpServer.hpp"
#include "support/TileImages.hpp"

namespace {

using location::MapPlan;
using location::Snapshot;
using location::SnapshotOptions;
using testsupport::HttpRequest;
using testsupport::HttpResponse;

// Tiles are plain squares whose colour tells which tile it is, so a picture shows where each
// of its pixels came from.
QColor tileColor(int x, int y) {
    // There are nine colours, one for each cell of a 3×3 block, so a tile's colour differs from
    // all eight of its neighbours.
    static const QColor colors[9] = {{40, 120, 200}, {30, 160, 90},  {200, 170, 40},
                                     {120, 60, 160}, {20, 140, 150}, {160, 100, 60},
                                     {60, 60, 200},  {100, 180, 30}, {200, 90, 140}};
    // For tile (4, 5) the index is (4 % 3) * 3 + 5 % 3 = 5, which gives {160, 100, 60}; callers
    // pass non-negative tile indices, as the plan test checks for x.
    return colors[(x % 3) * 3 + (y % 3)];
}

QByteArray tilePng(int x, int y) {
    // The response body for a tile is a solid PNG in that tile's colour.
    return testsupport::solidTilePng(tileColor(x, y));
}

// All three channels must each lie within tolerance of the other colour's.
bool near(QColor a, QColor b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The cases cover a mid latitude at two ratios, the equator, the southern hemisphere at ratio 3, a
// point just west of the date line, and a high latitude.
TEST(MapPlanning, RegionFitsThePictureAtTheScreenScale) {
    struct Case {
        location::Coordinate centre;
        double pixelRatio;
    };
    const Case cases[] = {{{52.52, 13.405}, 1},  {{52.52, 13.405}, 2},  {{0, 0}, 1},
                          {{-33.87, 151.21}, 3}, {{0.001, 179.999}, 1}, {{84.9, -10}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.centre.latitude) + "," + std::to_string(c.centre.longitude) +
                     " @" + std::to_string(c.pixelRatio));
        // Asks for a span of 0.01 degrees in 400 points, so sidePixels is 400 * ratio, for example
        // 800 at ratio 2.
        auto plan = location::planMap(c.centre, 0.01, 400, c.pixelRatio);
        EXPECT_EQ(plan.sidePixels, static_cast<int>(400 * c.pixelRatio));
        // Each zoom step doubles the scale, so the zoom whose scale is nearest 1 on a log scale
        // keeps it between √0.5 and √2.
        EXPECT_LE(plan.scale, std::sqrt(2.0) + 1e-9) << "the zoom needing the least scaling";
        EXPECT_GE(plan.scale, std::sqrt(0.5) - 1e-9) << "the zoom needing the least scaling";
        // The centre must land in the middle of the picture, for example at 200 in a 400-pixel
        // side.
        EXPECT_NEAR(plan.pictureX(c.centre), plan.sidePixels / 2.0, 0.01);
        EXPECT_NEAR(plan.pictureY(c.centre), plan.sidePixels / 2.0, 0.01);
        // The whole span is inside the picture, and one side is filled by it.
        location::Coordinate corner1{c.centre.latitude + 0.005, c.centre.longitude - 0.005};
        location::Coordinate corner2{c.centre.latitude - 0.005, c.centre.longitude + 0.005};
        double width = plan.pictureX(corner2) - plan.pictureX(corner1);
        double height = plan.pictureY(corner2) - plan.pictureY(corner1);
        EXPECT_LE(width, plan.sidePixels + 0.01);
        EXPECT_LE(height, plan.sidePixels + 0.01);
        // The larger side of the span fills the picture exactly and the other fits inside it.
        EXPECT_NEAR(std::max(width, height), plan.sidePixels, 0.01);
        // The tiles form a full grid of columns by rows.
        EXPECT_EQ(plan.tiles.size(), static_cast<std::size_t>(plan.columns * plan.rows));
        for (const auto& tile : plan.tiles) {
            EXPECT_GE(tile.x, 0);
            // Column indices stay within 0 to 2^zoom − 1, so any column past the date line wraps
            // around instead of running out of range.
            EXPECT_LT(tile.x, 1 << plan.zoom);
        }
    }
}

TEST(MapPlanning, TilesWrapAcrossTheDateLine) {
    // A centre at longitude 179.999 straddles the date line, so the grid must include both the
    // last column and column 0.
    auto plan = location::planMap({10, 179.999}, 0.01, 400, 1);
    bool sawFirst = false, sawLast = false;
    for (const auto& tile : plan.tiles) {
        sawFirst |= tile.x == 0;
        sawLast |= tile.x == (1 << plan.zoom) - 1;
    }
    EXPECT_TRUE(sawFirst && sawLast);
}

TEST(MapPictureEncoding, PictureThatCannotBeEncodedIsReported) {
    // A null image yields no bytes at all.
    EXPECT_FALSE(location::encodeJpeg(QImage()));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    auto bytes = location::encodeJpeg(picture);
    ASSERT_TRUE(bytes);
    // Every JPEG stream begins with the start-of-image marker FF D8.
    EXPECT_EQ(bytes->substr(0, 2), "\xFF\xD8");
}

// Serves tiles from a local server under fresh data; the fields below let each test change how the
// server answers.
class SnapshotTest : public testsupport::FreshData {
  protected:
    testsupport::LocalHttpServer server;
    // This header is added to every tile response; a day's max-age lets the cache reuse tiles, and
    // tests may replace it.
    std::pair<std::string, std::string> freshness{"Cache-Control", "max-age=86400"};
    // -1 matches no tile, because tile columns are never negative.
    int failingTileX = -1;
    bool garbageTiles = false;

    void SetUp() override {
        FreshData::SetUp();
        // Saves the caller's cache home so TearDown can restore it; an unset variable is stored as
        // empty.
        originalCache_ = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
        // Putting the tile cache under this test's fresh data keeps each test's cache separate
        // from the others.
        setenv("XDG_CACHE_HOME", (dataHome / "cache").c_str(), 1);
        // Resets the shared loader so it starts from the redirected cache and carries no state
        // from an earlier test.
        location::TileLoader::resetForTests();
        foundation::Preferences::standard().setString(location::settings::kTileKey,
                                                      server.baseURL() + "/tiles/{z}/{x}/{y}.png");
        // Every request goes to serveTile, which reads the fields above at the moment the request
        // arrives.
        server.setHandler([this](const HttpRequest& request) { return serveTile(request); });
    }
    void TearDown() override {
        location::TileLoader::resetForTests();
        // An empty saved value is restored as unset.
        if (originalCache_.empty())
            unsetenv("XDG_CACHE_HOME");
        else
            setenv("XDG_CACHE_HOME", originalCache_.c_str(), 1);
        FreshData::TearDown();
    }

    HttpResponse serveTile(const HttpRequest& request) {
        int z = 0, x = 0, y = 0;
        // Only paths of the form /tiles/z/x/y.png are tiles; anything else gets a 404.
        if (std::sscanf(request.path.c_str(), "/tiles/%d/%d/%d.png", &z, &x, &y) != 3)
            return {404, "text/plain", "no such tile"};
        // Every tile in the chosen column fails with 503.
        if (x == failingTileX)
            return {503, "text/plain", "busy"};
        // A garbage body still comes back as 200 image/png, so the failure must come from decoding
        // it.
        HttpResponse response{200, "image/png", garbageTiles ? "not a png" : tilePng(x, y)};
        response.headers.push_back(freshness);
        return response;
    }

    // Starts a snapshot and runs the event loop until its callback fires; returns nullopt if the
    // wait ends without an answer.
    std::optional<Snapshot> snapshot(SnapshotOptions options) {
        std::optional<Snapshot> result;
        location::Snapshotter::start(options, [&](Snapshot s) { result = std::move(s); });
        if (!testsupport::runEventsUntil([&] { return result.has_value(); }))
            return std::nullopt;
        return result;
    }

  private:
    std::string originalCache_;
};

TEST_F(SnapshotTest, DrawsTheStitchedRegionWithThePinOnTheCoordinate) {
    for (double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        SnapshotOptions options{{52.5163, 13.3777}, 0.01, 400, ratio};
        auto plan = location::planMap(options.centre, 0.01, 400, ratio);
        auto shot = snapshot(options);
        ASSERT_TRUE(shot);
        ASSERT_TRUE(shot->ok()) << shot->error;
        const QImage& image = shot->image;
        EXPECT_EQ(image.width(), static_cast<int>(400 * ratio));
        EXPECT_EQ(image.height(), static_cast<int>(400 * ratio));
        EXPECT_DOUBLE_EQ(image.devicePixelRatio(), ratio);
        // The pin point is the centre coordinate, at 200 points in each direction scaled by the
        // ratio.
        EXPECT_NEAR(shot->pinX, 200 * ratio, 0.5);
        EXPECT_NEAR(shot->pinY, 200 * ratio, 0.5);

        // The pin's stem stands just above the coordinate; below its tip is the map.
        QColor stem = image.pixelColor(int(shot->pinX), int(shot->pinY - 8 * ratio));
        EXPECT_GT(stem.red(), 180);
        EXPECT_LT(stem.green(), 80);

        // Every sampled map pixel away from tile edges, pin and attribution has the colour of the
        // tile the plan puts there.
        int checked = 0;
        // Samples every 23rd pixel and stops 30 points above the bottom edge, which keeps clear of
        // the attribution.
        for (int py = 5; py < image.height() - 30 * ratio; py += 23) {
            for (int px = 5; px < image.width(); px += 23) {
                // Skips a box around the pin, 14 points to each side and 30 points up or down.
                if (std::abs(px - shot->pinX) < 14 * ratio &&
                    std::abs(py - shot->pinY) < 30 * ratio)
                    continue;
                // Maps the picture pixel back to a world map pixel; at scale 1.25, picture x 100
                // is originX + 80.
                double mx = plan.originX + px / plan.scale;
                double my = plan.originY + py / plan.scale;
                // Finds the position inside a 256-pixel tile; pixels within 3 of a tile edge may
                // blend with the neighbouring tile, so they are skipped.
                double inTileX = std::fmod(mx, 256), inTileY = std::fmod(my, 256);
                if (inTileX < 3 || inTileX > 253 || inTileY < 3 || inTileY > 253)
                    continue;
                // The tile index is the world position divided by 256, with the fraction dropped.
                QColor expected = tileColor(int(mx / 256), int(my / 256));
                ASSERT_TRUE(near(image.pixelColor(px, py), expected))
                    << "pixel " << px << "," << py;
                ++checked;
            }
        }
        // Makes sure the skips left enough samples for the check to mean something.
        EXPECT_GT(checked, 100);

        // The attribution: light box with dark text in the lower right corner.
        int dark = 0, light = 0;
        // Scans a strip 60 points wide and 12 points high in the lower right corner.
        for (int py = image.height() - int(12 * ratio); py < image.height(); ++py) {
            for (int px = image.width() - int(60 * ratio); px < image.width(); ++px) {
                auto gray = qGray(image.pixel(px, py));
                dark += gray < 110;
                light += gray > 200;
            }
        }
        EXPECT_GT(dark, 10);
        EXPECT_GT(light, 100);

        QImage decoded;
        // The encoded JPEG must decode at the picture's full pixel size.
        ASSERT_TRUE(decoded.loadFromData(QByteArray::fromStdString(shot->jpeg), "JPEG"));
        EXPECT_EQ(decoded.size(), image.size());
    }
}

TEST_F(SnapshotTest, SecondPictureComesFromTheTileCache) {
    SnapshotOptions options{{48.8584, 2.2945}, 0.01, 400, 2};
    auto first = snapshot(options);
    ASSERT_TRUE(first && first->ok());
    int fetched = server.requestCount();
    auto plan = location::planMap(options.centre, 0.01, 400, 2);
    // The first picture fetches each planned tile once.
    EXPECT_EQ(fetched, static_cast<int>(plan.tiles.size()));
    for (const auto& request : server.requests())
        EXPECT_EQ(request.headers.at("user-agent").rfind("Tallowmark/", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(location::TileLoader::cacheDirectory()));
    // The cache directory sits under XDG_CACHE_HOME, which SetUp set to the fresh data's cache
    // folder.
    EXPECT_EQ(location::TileLoader::cacheDirectory(),
              (dataHome / "cache" / "tallowmark" / "tiles").string());

    server.clearRequests();
    // Clears the loader's state so any tiles that come back must be read from the on-disk cache.
    location::TileLoader::resetForTests();  // a new start of the program reads the same cache
    auto second = snapshot(options);
    ASSERT_TRUE(second && second->ok()) << (second ? second->error : "no answer");
    // With every tile cached and still fresh, the server hears nothing.
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(second->image, first->image);
}

TEST_F(SnapshotTest, ExpiredTilesAreFetchedAgain) {
    // An Expires date in the past makes every tile stale as soon as it is stored.
    freshness = {"Expires", "Thu, 01 Jan 1970 00:00:00 GMT"};
    SnapshotOptions options{{40.7128, -74.006}, 0.01, 400, 1};
    ASSERT_TRUE(snapshot(options)->ok());
    int fetched = server.requestCount();
    ASSERT_GT(fetched, 0);
    ASSERT_TRUE(snapshot(options)->ok());
    // So the second picture fetches every tile again.
    EXPECT_EQ(server.requestCount(), 2 * fetched);
}

TEST_F(SnapshotTest, FailedOrUnreadableTileFailsThePicture) {
    SnapshotOptions options{{35.6762, 139.6503}, 0.01, 400, 1};
    auto plan = location::planMap(options.centre, 0.01, 400, 1);
    // Makes every tile in the first planned column answer 503.
    failingTileX = plan.tiles.front().x;
    auto failed = snapshot(options);
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->ok());
    // The error reports the HTTP status, and no JPEG is produced.
    EXPECT_NE(failed->error.find("503"), std::string::npos) << failed->error;
    EXPECT_TRUE(failed->jpeg.empty());

    failingTileX = -1;
    // Now every answer is 200 but cannot be decoded.
    garbageTiles = true;
    auto unreadable = snapshot(options);
    ASSERT_TRUE(unreadable);
    EXPECT_FALSE(unreadable->ok());
    EXPECT_TRUE(unreadable->image.isNull());
}

TEST_F(SnapshotTest, EndlessAndTricklingTilesAreCutShort) {
    using locationtest::EndlessServer;
    struct Case {
        EndlessServer::Manner manner;
        double waited;
        const char* why;
    };
    // A flood fails on size without any waiting; a trickle only fails once the clock passes the
    // loader's fetch deadline, and each message is matched by the reason it quotes.
    for (Case c : {Case{EndlessServer::Manner::flood, 0, "larger than 4194304 bytes"},
                   Case{EndlessServer::Manner::trickle, location::TileLoader::kFetchDeadline,
                        "within 60 seconds"}}) {
        SCOPED_TRACE(c.why);
        EndlessServer server(c.manner);
        location::TileLoader::resetForTests();
        foundation::Preferences::standard().setString(location::settings::kTileKey,
                                                      server.baseURL() + "/{z}/{x}/{y}.png");
        std::optional<std::string> error;
        // Fetches a single tile straight from the loader, without a snapshot; the callback must
        // get empty bytes and a reason.
        location::TileLoader::shared().fetch({3, 1, 2},
                                             [&](const QByteArray& bytes, const std::string& why) {
                                                 EXPECT_TRUE(bytes.isEmpty());
                                                 error = why;
                                             });
        // Waits until the server has started answering, so the deadline runs against an open
        // response.
        ASSERT_TRUE(testsupport::runEventsUntil(
            [&] { return error.has_value() || server.bytesSent() > 0; }));
        // Moves the clock forward by the case's wait, which is zero for the flood.
        advance(c.waited);
        ASSERT_TRUE(testsupport::runEventsUntil([&] { return error.has_value(); }));
        EXPECT_NE(error->find(c.why), std::string::npos) << *error;
    }
}

// The picture of these tests has few enough tiles for each to have a connection of its own.
const SnapshotOptions kFewTiles{{52.5163, 13.3777}, 0.01, 400, 1};

// Starts a snapshot without waiting for it, so a test can look at the servers while the tiles are
// still under way.
class HostileTileTest : public SnapshotTest {
  protected:
    std::optional<Snapshot> result;
    int tiles = 0;

    void start(const std::string& serverURL) {
        foundation::Preferences::standard().setString(location::settings::kTileKey,
                                                      serverURL + "/{z}/{x}/{y}.png");
        tiles = static_cast<int>(location::planMap(kFewTiles.centre, 0.01, 400, 1).tiles.size());
        // Qt opens at most six connections to one host, so more tiles would queue and never reach
        // the server together.
        ASSERT_LE(tiles, 6) << "more tiles than connections to one server";
        // The callback fills result later, once the event loop runs.
        location::Snapshotter::start(kFewTiles, [this](Snapshot s) { result = std::move(s); });
    }
    bool waitForResult() {
        return testsupport::runEventsUntil([&] { return result.has_value(); });
    }
};

// While the program is busy, Qt's network thread reads no further than a small buffer of each
// tile, so a server that sends faster than the program reads is held back by the connections;
// once the program reads again, the first tile over the limit fails the picture and every
// connection is closed.
TEST_F(HostileTileTest, FloodingTilesAreHeldBackWhileTheProgramIsBusy) {
    locationtest::FloodServer flood;
    start(flood.baseURL());
    // Waits until the server has answered every tile.
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return flood.answers() == tiles; }));

    // The kernel's socket buffers, taken here as 2 << 20 bytes per socket, can hold data that the
    // program never reads.
    constexpr std::int64_t kKernelBuffers = 2 << 20;  // held by each socket itself
    const std::int64_t floodLimit = 16 * location::TileLoader::kMostTileBytes;
    // While the program is busy, the total sent must stay below what the socket buffers alone
    // could hold.
    EXPECT_LT(flood.sentWhileBusy(tiles, floodLimit), tiles * kKernelBuffers);

    ASSERT_TRUE(waitForResult());
    EXPECT_FALSE(result->ok());
    EXPECT_NE(result->error.find("larger than 4194304 bytes"), std::string::npos) << result->error;
    // Every flooded connection must end up hung up.
    EXPECT_TRUE(testsupport::runEventsUntil([&] { return flood.hangUps() == tiles; }));
}

// The picture cannot be made without every tile: the first that fails ends it at once, and the
// others, still under way, are stopped with their connections.
TEST_F(HostileTileTest, AFailedTileStopsTheOthers) {
    locationtest::EndlessServer server(locationtest::EndlessServer::Manner::trickle);
    const auto first = location::planMap(kFewTiles.centre, 0.01, 400, 1).tiles.front();
    // Holds back only the first tile's request; every other tile trickles without end.
    server.holdToRefuse("/" + std::to_string(first.zoom) + "/" + std::to_string(first.x) + "/" +
                        std::to_string(first.y) + ".png");
    start(server.baseURL());
    ASSERT_TRUE(testsupport::runEventsUntil([&] {
        // Waits until the first tile is held and every other tile is trickling.
        return server.held() == 1 && server.endlessAnswers() == tiles - 1;
    })) << server.held()
        << " held, " << server.endlessAnswers() << " answered of " << tiles;
    // Nothing is decided while the held tile is still pending.
    EXPECT_FALSE(result);

    // The held request is now refused with 503.
    server.refuseHeld();
    ASSERT_TRUE(waitForResult());
    EXPECT_FALSE(result->ok());
    EXPECT_NE(result->error.find("503"), std::string::npos) << result->error;
    // The failure cancels the other fetches, not only the failed one.
    EXPECT_EQ(location::TileLoader::shared().fetchesUnderWay(), 0);
    // The server sees every trickling answer closed.
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return server.openAnswers() == 0; }));
}

// Tiles that trickle in keep the picture no longer than its one deadline; then it fails and every
// connection is closed.
TEST_F(HostileTileTest, TricklingTilesEndAtThePicturesDeadline) {
    locationtest::EndlessServer server(locationtest::EndlessServer::Manner::trickle);
    start(server.baseURL());
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return server.endlessAnswers() == tiles; }));

    // Half a second short of the deadline, every answer is still open.
    advance(location::Snapshotter::kPictureDeadline - 0.5);
    EXPECT_FALSE(result) << "still within the deadline";
    EXPECT_EQ(server.openAnswers(), tiles);

    advance(0.5);
    ASSERT_TRUE(result) << "answered at the deadline";
    EXPECT_FALSE(result->ok());
    // The error quotes the picture's 30-second deadline.
    EXPECT_NE(result->error.find("within 30 seconds"), std::string::npos) << result->error;
    EXPECT_EQ(location::TileLoader::shared().fetchesUnderWay(), 0);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return server.openAnswers() == 0; }));
}

TEST_F(SnapshotTest, UnreachableServerOrBadRequestFails) {
    // Port 1 on the loopback address has nothing listening, so the connection cannot be made.
    foundation::Preferences::standard().setString(location::settings::kTileKey,
                                                  "http://127.0.0.1:1/{z}/{x}/{y}.png");
    auto unreachable = snapshot({{1, 1}, 0.01, 400, 1});
    ASSERT_TRUE(unreachable);
    EXPECT_FALSE(unreachable->ok());

    // A NaN latitude must fail without any request, so the local server's count stays at zero.
    auto outside = snapshot({{std::nan(""), 1}, 0.01, 400, 1});
    ASSERT_TRUE(outside);
    EXPECT_FALSE(outside->ok());
    EXPECT_EQ(server.requestCount(), 0);
}

}  // namespace
