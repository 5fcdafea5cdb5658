// In the program, the stacks' functions that the rest of it calls hand the call to their module,
// loading it on the first one (StackEntries.hpp). Without the module each fails as it would
// without its device, file or service: nothing is made, the caller is told why, and so is the
// user.

#include <iostream>

#include "platform/audio/DeviceInput.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/media/CameraView.hpp"
#include "platform/notify/ReminderSound.hpp"
#include "platform/preview/PdfPages.hpp"
#include "platform/stacks/StackEntries.hpp"
#include "platform/stacks/UnavailableSession.hpp"

using stacks::loaded;
using stacks::unavailableReason;

namespace {

// Gives the caller the reason the stacks are unavailable, as a failed open would give its own
// error.
void tell(std::string* error) {
    if (error)
        *error = unavailableReason();
}

}  // namespace

namespace audio {

std::unique_ptr<Player> Player::open(const std::string& path, std::string* error) {
    if (auto* entries = loaded())
        return entries->openPlayer(path, error);
    tell(error);
    return nullptr;
}

// Without the module this answers true, as if playback had no sound device.
bool Player::usesSilentOutput() {
    auto* entries = loaded();
    return entries ? entries->usesSilentOutput() : true;
}

std::unique_ptr<InputQueue> DeviceInput::open(const Format& format, std::size_t bufferBytes,
                                              Callback callback, std::string* error) {
    if (auto* entries = loaded())
        return entries->openDeviceInput(format, bufferBytes, std::move(callback), error);
    tell(error);
    return nullptr;
}

// Without the module a function-local UnavailableSession is made on first need, so the returned
// reference holds for the rest of the program.
Session& Session::shared() {
    if (auto* entries = loaded())
        return entries->session();
    static stacks::UnavailableSession unavailable;
    return unavailable;
}

std::unique_ptr<Mp3Encoder> Mp3Encoder::open(const Settings& settings, std::string* error) {
    if (auto* entries = loaded())
        return entries->openMp3Encoder(settings, error);
    tell(error);
    return nullptr;
}

}  // namespace audio

namespace notify {

// Without the module nothing plays and nobody is told.
void ReminderSound::play(const std::string& soundName) {
    if (auto* entries = loaded())
        entries->playReminderSound(soundName);
}

}  // namespace notify

namespace media {

std::optional<VideoFacts> probeVideo(const std::string& path, bool withFrame) {
    auto* entries = loaded();
    return entries ? entries->probeVideo(path, withFrame) : std::nullopt;
}

// Without the module the view is empty and the presentation flag is cleared later on the main
// queue, after this call has returned.
ui::Element cameraView(ui::View& owner, ui::Binding<bool> isPresented, PickerOptions options) {
    if (auto* entries = loaded())
        return entries->cameraView(owner, std::move(isPresented), std::move(options));
    foundation::MainQueue::async([isPresented] { isPresented.set(false); });
    return {};
}

}  // namespace media

namespace preview {

// Without the module the reason goes to standard error and 1 is returned, a failing status.
int servePdfPages(const char* path) {
    if (auto* entries = loaded())
        return entries->servePdfPages(path);
    std::cerr << "tallowmark: " << unavailableReason() << "\n";
    return 1;
}

// Without the module the request's onDone, when set, still runs, but later on the main queue, and
// the element is empty.
ui::Element present(PreviewRequest request) {
    if (auto* entries = loaded())
        return entries->presentPreview(std::move(request));
    if (request.onDone)
        foundation::MainQueue::async([done = request.onDone] { done(); });
    return {};
}

}  // namespace preview

namespace app {

// Without the module the outcome is a failure carrying the reason, and no archive is written.
ZipOutcome writeZipArchive(const std::vector<std::filesystem::path>& files,
                           const std::filesystem::path& target, const ZipProgress& progress) {
    if (auto* entries = loaded())
        return entries->writeZipArchive(files, target, progress);
    return ZipOutcome{.status = ZipOutcome::Status::failed, .error = unavailableReason()};
}

}  // namespace app

namespace location {

// Without the module no source is made and none of the callbacks runs.
std::unique_ptr<GeoClueSource> GeoClueSource::open(Callbacks callbacks) {
    auto* entries = loaded();
    return entries ? entries->openGeoClue(std::move(callbacks)) : nullptr;
}

// Without the module `done` still runs exactly once, later on the main queue, with no placemark
// and the reason as its error.
void reverseGeocode(Coordinate coordinate, std::function<void(GeocodeResult)> done) {
    if (auto* entries = loaded())
        return entries->reverseGeocode(coordinate, std::move(done));
    foundation::MainQueue::async([done = std::move(done)] {
        done(GeocodeResult{.placemark = std::nullopt, .error = unavailableReason()});
    });
}

// Without the module the fetch id is 0 and `done` runs later on the main queue with empty bytes
// and the reason.
TileLoader::FetchId fetchTile(
    const TileKey& key,
    std::function<void(const QByteArray& bytes, const std::string& error)> done) {
    if (auto* entries = loaded())
        return entries->fetchTile(key, std::move(done));
    foundation::MainQueue::async([done = std::move(done)] { done({}, unavailableReason()); });
    return 0;
}

// Without the module there is nothing to cancel, so the call does nothing.
void cancelTileFetch(TileLoader::FetchId fetch) {
    if (auto* entries = loaded())
        entries->cancelTileFetch(fetch);
}

}  // namespace location
