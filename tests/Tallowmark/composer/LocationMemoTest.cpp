/*
 * Checks the location memo path from a "LocationName" notice carrying a remark to a stored memo.
 * The path runs through the position source, a reverse geocoder and a map tile loader, both
 * answered by a local HTTP server. Its results are a memo in the store, a JPEG map picture in the
 * Images folder and a copy in the cloud folder. FreshData gives each test its own data home. SetUp
 * points the cache and cloud folders into it, resets the location singletons, writes the server's
 * addresses into preferences and counts "AddTodoListFreshNotification" posts. Tests then show a
 * composer with a chosen position, or call saveMapPicture and addLocationMemo directly to check
 * failed encoding and refused memos.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/bridges/LocationManager.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/model/CloudManager.hpp"
#include "platform/cloud/Worker.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/location/Geocoder.hpp"
#include "platform/location/PositionSource.hpp"
#include "platform/location/Settings.hpp"
#include "platform/location/Snapshotter.hpp"
#include "platform/location/TileLoader.hpp"
#include "platform/ui/host/Notice.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/CloudPump.hpp"
#include "support/FreshData.hpp"
#include "support/LocalHttpServer.hpp"
#include "support/TileImages.hpp"

namespace {

namespace fs = std::filesystem;
using tallowmark::AddMemo;
using tallowmark::Memo;
using tallowmark::MemoItem;
using testsupport::HttpRequest;
using testsupport::HttpResponse;

// Shared by the served tiles and encodableSnapshot, so pixel checks on the picture can compare
// against one colour.
const QColor kTileColor(60, 140, 200);

QByteArray tilePng() {
    return testsupport::solidTilePng(kTileColor);
}

// The place the geocoder finds lies a little off the position asked about: the memo carries the
// place's coordinate.
constexpr const char* kPlaceAnswer = R"({"lat":"48.85837","lon":"2.294481","name":"Tour Eiffel",
    "display_name":"Tour Eiffel, Paris, France","address":{"city":"Paris","country":"France"}})";

class LocationMemoTest : public testsupport::FreshData {
  protected:
    // One server per test; SetUp installs its handler, and a test may replace it, as
    // GeocodingFailureMakesNothing does.
    testsupport::LocalHttpServer server;
    fs::path cloudFolder;
    std::unique_ptr<Memo> store;
    std::unique_ptr<ui::TestHost> host;
    AddMemo* composer = nullptr;
    foundation::Observers observers;
    // Counts "AddTodoListFreshNotification" posts, one per memo the store takes.
    int refreshes = 0;

    void SetUp() override {
        FreshData::SetUp();
        foundation::setLanguageForTests("en");
        // Cached data is kept inside the test's data home.
        setenv("XDG_CACHE_HOME", (dataHome / "cache").c_str(), 1);
        cloudFolder = dataHome / "cloud";
        fs::create_directories(cloudFolder);
        // Cloud copies land in this folder; tests look under Documents/Images in it.
        setenv("TALLOWMARK_CLOUD_DIR", cloudFolder.c_str(), 1);
        // The singletons are reset before the new addresses are written, so nothing set up by an
        // earlier test is kept.
        location::PositionSource::resetForTests();
        location::Geocoder::resetForTests();
        location::TileLoader::resetForTests();
        auto& preferences = foundation::Preferences::standard();
        // The geocoder's base is the server root, and the handler answers its "/reverse" path.
        preferences.setString(location::settings::kGeocoderKey, server.baseURL());
        // The tile template carries zoom, x and y placeholders under "/tiles/", which the handler
        // matches by prefix.
        preferences.setString(location::settings::kTileKey,
                              server.baseURL() + "/tiles/{z}/{x}/{y}.png");
        server.setHandler([](const HttpRequest& request) {
            if (request.path == "/reverse")
                return HttpResponse{200, "application/json", kPlaceAnswer};
            // rfind with position 0 is a starts-with test: any path under "/tiles/" gets a tile.
            if (request.path.rfind("/tiles/", 0) == 0)
                return HttpResponse{200, "image/png", tilePng()};
            // Any other path is answered 404.
            return HttpResponse{404, "text/plain", "none"};
        });
        observers.observe("AddTodoListFreshNotification",
                          [this](const foundation::Notification&) { ++refreshes; });
    }
    void TearDown() override {
        // The composer goes before the store it refers to, and both go before the cloud work is
        // settled and FreshData tears down the data home.
        host.reset();
        store.reset();
        testsupport::settleCloud();
        location::PositionSource::resetForTests();
        // showComposer sets this variable, so it is unset here for whichever test follows.
        unsetenv("TALLOWMARK_POSITION");
        unsetenv("TALLOWMARK_CLOUD_DIR");
        FreshData::TearDown();
    }

    // The position source stands in with this text; "none" means a machine without any.
    void showComposer(const char* position) {
        // Set before the composer and its LocationManager are made, so they start from this
        // position.
        setenv("TALLOWMARK_POSITION", position, 1);
        store = std::make_unique<Memo>(tallowmark::FolderItem{});
        host = std::make_unique<ui::TestHost>(QSizeF(390, 200), ui::EdgeInsets{});
        composer = &host->show<AddMemo>(AddMemo::Fields{},
                                        std::make_shared<tallowmark::LocationManager>(), *store);
        host->pump();
    }
    static void postRemark(const std::string& remark) {
        // The remark travels as the notice's object, not as userInfo; an empty string still counts
        // as a text.
        foundation::NotificationCenter::defaultCenter().post("LocationName", remark);
    }
    // Returns the recorded requests whose path starts with the prefix, kept in the order the
    // server took them.
    std::vector<HttpRequest> requestsTo(const std::string& prefix) const {
        std::vector<HttpRequest> found;
        for (const auto& request : server.requests())
            if (request.path.rfind(prefix, 0) == 0)
                found.push_back(request);
        return found;
    }
    static fs::path imagesFolder() {
        // Each picture sits in a folder named after its memo id under this root.
        return fs::path(tallowmark::AudioHelper::shared().rootPath()) / "Images";
    }
    static std::size_t entriesIn(const fs::path& folder) {
        // A missing folder counts as zero entries instead of throwing.
        std::error_code ignored;
        if (!fs::exists(folder, ignored))
            return 0;
        // Counts only the top-level entries, one per picture folder.
        return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    }
    static location::Snapshot encodableSnapshot() {
        location::Snapshot snapshot;
        // A 40 by 40 image of the tile colour, encoded as JPEG at quality 100, so the snapshot
        // carries both the image and encoded bytes.
        snapshot.image = QImage(40, 40, QImage::Format_RGB32);
        snapshot.image.fill(kTileColor);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        snapshot.image.save(&buffer, "JPEG", 100);
        snapshot.jpeg = bytes.toStdString();
        return snapshot;
    }
};

TEST_F(LocationMemoTest, RemarkBecomesAMemoWithAMapPictureOfThePlace) {
    showComposer("48.8584,2.2945");
    postRemark("Picnic under the tower");
    // The memo is made asynchronously, so events run until the store holds one.
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return !store->items().empty(); }));

    const MemoItem& memo = store->items()[0];
    const std::string id = memo.id.uuidString();
    EXPECT_EQ(memo.type, "6");
    EXPECT_EQ(memo.text, "Picnic under the tower");
    // The picture is named after the memo id, in both the image list and the file name.
    EXPECT_EQ(memo.image, std::vector<std::string>{id + ".jpg"});
    EXPECT_EQ(memo.fileName, id + ".jpg");
    EXPECT_EQ(memo.latitude, "48.85837");
    EXPECT_EQ(memo.longitude, "2.294481");
    // The address stays empty even though the answer carries a display name.
    EXPECT_EQ(memo.address, "");
    // The tag list holds one empty string, not nothing.
    EXPECT_EQ(memo.tag, std::vector<std::string>{""});
    EXPECT_EQ(memo.folderID, store->folder.id.uuidString());
    EXPECT_EQ(refreshes, 1);

    // Only the coordinate went to the geocoder, never the remark.
    auto lookups = requestsTo("/reverse");
    ASSERT_EQ(lookups.size(), 1u);
    // The query carries the position asked about, not the coordinate of the place the geocoder
    // returned.
    EXPECT_DOUBLE_EQ(std::stod(lookups[0].query.at("lat")), 48.8584);
    EXPECT_DOUBLE_EQ(std::stod(lookups[0].query.at("lon")), 2.2945);
    // The target is the whole request line, query included, so this proves the remark appears
    // nowhere in it.
    EXPECT_EQ(lookups[0].target.find("Picnic"), std::string::npos);
    // The map was built from tiles fetched from the server.
    EXPECT_FALSE(requestsTo("/tiles/").empty());

    // The picture: square, at the screen's scale, the map drawn and the pin on the place.
    QImage picture(QString::fromStdString((imagesFolder() / id / (id + ".jpg")).string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), picture.height());
    EXPECT_GE(picture.width(), 400);
    // The picture is 400 points square. A width of 800 pixels gives a scale of 2, which doubles
    // the point offsets used below.
    double scale = picture.width() / 400.0;
    QColor corner = picture.pixelColor(5, 5);
    // A corner away from the pin shows the tile colour, within 12 per channel to allow for JPEG
    // loss.
    EXPECT_NEAR(corner.blue(), kTileColor.blue(), 12);
    EXPECT_NEAR(corner.red(), kTileColor.red(), 12);
    // The pin's head is 5 points right of and 17 points above the centre, scaled to pixels, and
    // reads strongly red.
    QColor pinHead = picture.pixelColor(int(picture.width() / 2 + 5 * scale),
                                        int(picture.height() / 2 - 17 * scale));
    EXPECT_GT(pinHead.red(), 170);
    EXPECT_LT(pinHead.green(), 90);

    // Copied to the cloud under the memo's folder once the store took the memo.
    testsupport::settleCloud();
    EXPECT_TRUE(fs::exists(cloudFolder / "Documents" / "Images" / id / (id + ".jpg")));
}

TEST_F(LocationMemoTest, TwoRemarksAtOnePlaceMakeTwoMemosWithTwoPictures) {
    showComposer("48.8584,2.2945");
    postRemark("Morning");
    // The second remark is posted only after the first memo is in, so the two lookups are made in
    // order.
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return store->items().size() == 1; }));
    postRemark("Evening");
    // The public geocoder is asked at most once a second.
    advance(location::Geocoder::kMinimumInterval);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return store->items().size() == 2; }));
    // Two memos at one place still get distinct ids, and so two picture folders.
    EXPECT_NE(store->items()[0].id, store->items()[1].id);
    EXPECT_EQ(entriesIn(imagesFolder()), 2u);
}

TEST_F(LocationMemoTest, WithoutAPositionNothingIsLookedUpOrMade) {
    showComposer("none");
    postRemark("Where am I");
    foundation::MainQueue::runPending();
    // The clock moves half a second past the first-fix wait, so the wait for a position has run
    // out.
    advance(location::Provider::kFirstFixWait + 0.5);
    EXPECT_TRUE(store->items().empty());
    EXPECT_EQ(refreshes, 0);
    // The notice tells why nothing was made.
    EXPECT_EQ(ui::shownNotice(host->host()), "No location memo was made: no position came in time");

    // A later remark with a position: had the first looked up a made-up place, its request
    // would come first.
    location::PositionSource::shared().deliver({location::Fix{{48.8584, 2.2945}, 5, 0}});
    postRemark("Found it");
    // This spaces the lookup from any earlier one by the geocoder's minimum interval.
    advance(location::Geocoder::kMinimumInterval);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return !store->items().empty(); }));
    foundation::MainQueue::runPending();
    auto lookups = requestsTo("/reverse");
    // Exactly one lookup, and it is at the delivered position.
    ASSERT_EQ(lookups.size(), 1u) << "nothing is looked up without a position, least of all 0, 0";
    EXPECT_DOUBLE_EQ(std::stod(lookups[0].query.at("lat")), 48.8584);
    ASSERT_EQ(store->items().size(), 1u);
    EXPECT_EQ(store->items()[0].text, "Found it");
    // Only the later remark produced a picture.
    EXPECT_EQ(entriesIn(imagesFolder()), 1u);
}

TEST_F(LocationMemoTest, AFirstPositionWithinTheWaitStillMakesTheMemo) {
    showComposer("none");
    postRemark("Late fix");
    // Half the wait passes with no position, and nothing is sent to the server meanwhile.
    advance(location::Provider::kFirstFixWait / 2);
    EXPECT_EQ(server.requestCount(), 0);
    // A fix within the wait lets the pending remark go on and make its memo.
    location::PositionSource::shared().deliver({location::Fix{{48.8584, 2.2945}, 5, 0}});
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return !store->items().empty(); }));
    EXPECT_EQ(store->items()[0].text, "Late fix");
}

TEST_F(LocationMemoTest, EmptyRemarkEndsAtOnce) {
    showComposer("48.8584,2.2945");
    postRemark("");
    // The empty remark is turned away during the post itself, with its own notice.
    EXPECT_EQ(ui::shownNotice(host->host()), "No location memo was made: it needs a remark");
    foundation::NotificationCenter::defaultCenter().post("LocationName");  // no text at all
    postRemark("With words");
    // Lookups leave in the order asked: an empty remark's would come first.
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return server.requestCount() > 0; }));
    // Enough time for two spaced lookups, so a lookup queued by either empty remark would still
    // have gone out.
    advance(location::Geocoder::kMinimumInterval * 2);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return !store->items().empty(); }));
    foundation::MainQueue::runPending();
    // Only the remark with words was looked up.
    EXPECT_EQ(requestsTo("/reverse").size(), 1u);
    ASSERT_EQ(store->items().size(), 1u);
    EXPECT_EQ(store->items()[0].text, "With words");
    EXPECT_EQ(entriesIn(imagesFolder()), 1u) << "no picture made for the empty remark";
}

TEST_F(LocationMemoTest, PictureThatCouldNotBeEncodedMakesNoMemo) {
    showComposer("none");
    location::Snapshot unencoded = encodableSnapshot();
    // The image is kept but the encoded bytes are removed, so saving has nothing to write.
    unencoded.jpeg.clear();
    auto cloud = std::make_shared<tallowmark::CloudManager>();
    // The cloud container is prepared before saveMapPicture is handed the manager.
    cloud->prepareContainer();
    const std::string id = foundation::Uuid::make().uuidString();
    // Called directly with an id, a remark, a coordinate and the cloud manager, skipping the
    // lookup path.
    composer->saveMapPicture(unencoded, id, "Somewhere", {48.8584, 2.2945}, cloud);
    foundation::MainQueue::runPending();
    testsupport::settleCloud();
    EXPECT_TRUE(store->items().empty());
    EXPECT_EQ(entriesIn(imagesFolder()), 0u);
    // No memo, no local picture and no cloud copy.
    EXPECT_EQ(entriesIn(cloudFolder / "Documents" / "Images"), 0u);
}

TEST_F(LocationMemoTest, RefusedMemoLeavesNoPictureHereOrInTheCloud) {
    showComposer("none");
    // The store refuses a memo of the same kind whose text lies within the last one added.
    ASSERT_TRUE(composer->addLocationMemo(foundation::Uuid::make().uuidString(), "At the tower",
                                          "x.jpg", 1, 2));
    foundation::MainQueue::runPending();
    auto cloud = std::make_shared<tallowmark::CloudManager>();
    cloud->prepareContainer();
    const std::string id = foundation::Uuid::make().uuidString();
    composer->saveMapPicture(encodableSnapshot(), id, "tower", {48.8584, 2.2945}, cloud);
    const fs::path folder = imagesFolder() / id;
    // The picture folder is written and then removed once the store refuses, so events run until
    // it is gone.
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return !fs::exists(folder); }));
    testsupport::settleCloud();
    // Only the directly added memo remains.
    EXPECT_EQ(store->items().size(), 1u);
    EXPECT_EQ(entriesIn(cloudFolder / "Documents" / "Images"), 0u);
}

TEST_F(LocationMemoTest, AcceptedPictureIsWrittenBeforeTheMemoNamesIt) {
    showComposer("none");
    auto cloud = std::make_shared<tallowmark::CloudManager>();
    cloud->prepareContainer();
    const std::string id = foundation::Uuid::make().uuidString();
    // A coordinate with a negative latitude checks that signs are kept in the stored text.
    composer->saveMapPicture(encodableSnapshot(), id, "Harbour", {-33.8568, 151.2153}, cloud);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return !store->items().empty(); }));
    const MemoItem& memo = store->items()[0];
    // The memo takes the id given to saveMapPicture.
    EXPECT_EQ(memo.id.uuidString(), id);
    EXPECT_EQ(memo.latitude, "-33.8568");
    EXPECT_EQ(memo.longitude, "151.2153");
    // By the time the memo is visible in the store, its picture is already on disk.
    EXPECT_TRUE(fs::exists(imagesFolder() / id / (id + ".jpg")));
    testsupport::settleCloud();
    EXPECT_TRUE(fs::exists(cloudFolder / "Documents" / "Images" / id / (id + ".jpg")));
}

TEST_F(LocationMemoTest, GeocodingFailureMakesNothing) {
    showComposer("48.8584,2.2945");
    int lookups = 0;
    // Replaces SetUp's handler. The first lookup gets a 200 answer whose body is an error, and
    // later lookups get the place. Every other path gets a tile.
    server.setHandler([&lookups](const HttpRequest& request) {
        if (request.path == "/reverse" && ++lookups == 1)
            return HttpResponse{200, "application/json", R"({"error":"Unable to geocode"})"};
        if (request.path == "/reverse")
            return HttpResponse{200, "application/json", kPlaceAnswer};
        return HttpResponse{200, "image/png", tilePng()};
    });
    postRemark("Offshore");
    // The second remark waits until the first lookup has been served, so the order of the two is
    // fixed.
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return lookups == 1; }));
    postRemark("Harbour");
    advance(location::Geocoder::kMinimumInterval);
    // Answers come in the order asked: once the second made its memo, the first has failed.
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return !store->items().empty(); }));
    foundation::MainQueue::runPending();
    ASSERT_EQ(store->items().size(), 1u);
    EXPECT_EQ(store->items()[0].text, "Harbour");
    // The failed lookup is not retried: two lookups for two remarks.
    EXPECT_EQ(lookups, 2);
    // Only the successful remark left a picture.
    EXPECT_EQ(entriesIn(imagesFolder()), 1u);
}

}  // namespace
