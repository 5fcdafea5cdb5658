// The composer's location memo: a remark, the place of the newest position, a map picture of it
// with a pin, stored in the memo's folder and copied to the cloud once the store took the memo.
// Every failure on the way ends the operation quietly (it is logged) and leaves nothing behind.

#include <QGuiApplication>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/bridges/TextInputAlert.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/model/CloudManager.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/Placeholders.hpp"
#include "platform/foundation/Uuid.hpp"
#include "platform/location/Geocoder.hpp"
#include "platform/location/Snapshotter.hpp"
#include "platform/ui/host/Notice.hpp"

namespace tallowmark {
namespace {

namespace fs = std::filesystem;

// The shortest decimal text that reads back as the same number.
std::string shortestText(double value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

double screenScale() {
    if (auto* screen = QGuiApplication::primaryScreen())
        return std::max(1.0, screen->devicePixelRatio());
    return 1.0;
}

// The user asked for a location memo: they are told, in one line, why none came.
void endWithNotice(const std::string& why) {
    foundation::logError("no location memo made", why);
    ui::showNotice(foundation::localized("No location memo was made: %@", {why}));
}

// The memo's own folder held only this picture: a refused memo leaves no folder behind.
void removePicture(const fs::path& picture) {
    std::error_code ignored;
    fs::remove(picture, ignored);
    fs::remove(picture.parent_path(), ignored);  // only when empty
}

}  // namespace

void AddMemo::askLocationRemark() {
    if (locationManager_)
        locationManager_->locationManager().startUpdatingLocation();
    hideKeyboard();
    presentTextInputAlert(foundation::localized("Location"), foundation::localized("Remark"),
                          NotificationName::LocationName, "");
}

void AddMemo::geocodeRemark(const foundation::Notification& notice) {
    std::string remark = notice.objectText();
    // A memo without a remark is refused by the store: nothing is looked up, drawn or stored.
    if (remark.empty()) {
        endWithNotice(foundation::localized("it needs a remark"));
        return;
    }
    if (!locationManager_) {
        endWithNotice("there is no location provider");
        return;
    }
    locationManager_->waitForFix(
        location::Provider::kFirstFixWait,
        [this, alive = liveness_.token(), remark](std::optional<location::Fix> fix) {
            if (alive.expired())
                return;
            if (!fix) {
                endWithNotice("no position came in time");
                return;
            }
            location::reverseGeocode(fix->coordinate,
                                     [this, alive, remark](location::GeocodeResult result) {
                                         if (!alive.expired())
                                             snapshotFirstPlacemark(result, remark);
                                     });
        });
}

void AddMemo::snapshotFirstPlacemark(const location::GeocodeResult& result,
                                     const std::string& remark) {
    if (!result.placemark || !result.placemark->location) {
        endWithNotice(result.error.empty() ? "the place found has no location" : result.error);
        return;
    }
    const auto& where = *result.placemark->location;
    snapshotMap(remark, where.latitude, where.longitude);
}

void AddMemo::snapshotMap(const std::string& remark, double latitude, double longitude) {
    std::string id = foundation::Uuid::make().uuidString();
    location::SnapshotOptions options;
    options.centre = {latitude, longitude};
    options.spanDegrees = kMapSpanDegrees;
    options.sidePoints = kMapSidePoints;
    options.pixelRatio = screenScale();
    auto cloud = std::make_shared<CloudManager>();
    cloud->prepareContainer();
    location::Snapshotter::start(options, [this, alive = liveness_.token(), remark, id, cloud,
                                           centre = options.centre](location::Snapshot snapshot) {
        if (!alive.expired())
            renderSnapshot(snapshot, remark, centre, id, cloud);
    });
}

// The picture is drawn with its pin and attribution by the snapshotter, off the main thread.
void AddMemo::renderSnapshot(const location::Snapshot& snapshot, const std::string& remark,
                             const location::Coordinate& coordinate, const std::string& id,
                             std::shared_ptr<CloudManager> cloud) {
    if (!snapshot.error.empty() || snapshot.image.isNull()) {
        endWithNotice(snapshot.error.empty() ? "the map picture is empty" : snapshot.error);
        return;
    }
    saveMapPicture(snapshot, id, remark, coordinate, std::move(cloud));
}

void AddMemo::saveMapPicture(const location::Snapshot& snapshot, const std::string& id,
                             const std::string& remark, const location::Coordinate& coordinate,
                             std::shared_ptr<CloudManager> cloud) {
    // A picture that could not be encoded is a failed write: no memo may name a missing file.
    if (snapshot.jpeg.empty()) {
        endWithNotice("the map picture could not be encoded");
        return;
    }
    std::string folder = AudioHelper::shared().imagePath(id);
    if (folder.empty()) {
        endWithNotice("the memo's picture folder could not be made");
        return;
    }
    fs::path picture = fs::path(folder) / (id + ".jpg");
    // The durable write waits on the disk, so it runs on a worker; the memo is added back here.
    (void)QtConcurrent::run([this, alive = liveness_.token(), picture, bytes = snapshot.jpeg, id,
                             remark, coordinate, cloud = std::move(cloud)]() mutable {
        std::string error;
        bool written = foundation::paths::writeFileAtomically(picture, bytes, &error);
        foundation::MainQueue::async([this, alive = std::move(alive), picture, written, error, id,
                                      remark, coordinate, cloud = std::move(cloud)] {
            if (!written) {
                endWithNotice("the map picture was not written: " + error);
                return;
            }
            if (alive.expired()) {
                endWithNotice("the composer went away before the memo was added");
                removePicture(picture);
                return;
            }
            mapPictureStored(picture, id, remark, coordinate, *cloud);
        });
    });
}

void AddMemo::mapPictureStored(const std::filesystem::path& picture, const std::string& id,
                               const std::string& remark, const location::Coordinate& coordinate,
                               CloudManager& cloud) {
    const std::string fileName = picture.filename().string();
    if (!addLocationMemo(id, remark, fileName, coordinate.latitude, coordinate.longitude)) {
        endWithNotice("the memo store refused the location memo");
        removePicture(picture);
        return;
    }
    // Only a picture that a memo names goes to the cloud.
    cloud.upload(picture, (fs::path("Images") / id / fileName).string());
}

bool AddMemo::addLocationMemo(const std::string& id, const std::string& remark,
                              const std::string& fileName, double latitude, double longitude) {
    MemoItem memo = newMemo("6");
    if (auto uuid = foundation::Uuid::parse(id))
        memo.id = *uuid;
    memo.text = remark;
    memo.image = {fileName};
    memo.fileName = fileName;
    memo.latitude = shortestText(latitude);
    memo.longitude = shortestText(longitude);
    if (!memoList_.addMemo(memo))
        return false;
    postRefreshNotice();
    return true;
}

}  // namespace tallowmark
