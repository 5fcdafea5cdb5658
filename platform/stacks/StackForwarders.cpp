// In the program, the stacks' functions that the rest of it calls hand the call to their module,
// loading it on the first one (StackEntries.hpp, PositionEntries.hpp, NetworkEntries.hpp).

#include "platform/app/ZipArchive.hpp"
#include "platform/audio/DeviceInput.hpp"
#include "platform/audio/Mp3Encoder.hpp"
#include "platform/media/CameraView.hpp"
#include "platform/notify/ReminderSound.hpp"
#include "platform/preview/PdfPages.hpp"
#include "platform/preview/Previewer.hpp"
#include "platform/stacks/NetworkEntries.hpp"
#include "platform/stacks/PositionEntries.hpp"
#include "platform/stacks/StackEntries.hpp"

using stacks::loaded;
using stacks::networkLoaded;
using stacks::positionLoaded;

namespace audio {

std::unique_ptr<Player> Player::open(const std::string& path, std::string* error) {
    return loaded().openPlayer(path, error);
}

bool Player::usesSilentOutput() {
    return loaded().usesSilentOutput();
}

std::unique_ptr<InputQueue> DeviceInput::open(const Format& format, std::size_t bufferBytes,
                                              Callback callback, std::string* error) {
    return loaded().openDeviceInput(format, bufferBytes, std::move(callback), error);
}

Session& Session::shared() {
    return loaded().session();
}

std::vector<std::string> Session::availableInputs() const {
    return (this->*loaded().availableInputs)();
}

bool Session::setPreferredInput(const std::string& name, std::string* error) {
    return (this->*loaded().setPreferredInput)(name, error);
}

std::string Session::preferredInput() const {
    return (this->*loaded().preferredInput)();
}

double Session::sampleRate() const {
    return (this->*loaded().sampleRate)();
}

int Session::inputChannels() const {
    return (this->*loaded().inputChannels)();
}

Format Session::inputFormat() const {
    return (this->*loaded().inputFormat)();
}

bool Session::setInputGain(float gain, std::string* error) {
    return (this->*loaded().setInputGain)(gain, error);
}

bool Session::setCategory(Category category, unsigned options, std::string* error) {
    return (this->*loaded().setCategory)(category, options, error);
}

bool Session::setActive(bool active, std::string* error) {
    return (this->*loaded().setActive)(active, error);
}

void Session::reportInterruption(bool began, bool shouldResume) {
    (this->*loaded().reportInterruption)(began, shouldResume);
}

std::unique_ptr<Mp3Encoder> Mp3Encoder::open(const Settings& settings, std::string* error) {
    return loaded().openMp3Encoder(settings, error);
}

}  // namespace audio

namespace notify {

void ReminderSound::play(const std::string& soundName) {
    loaded().playReminderSound(soundName);
}

}  // namespace notify

namespace media {

std::optional<VideoFacts> probeVideo(const std::string& path, bool withFrame) {
    return loaded().probeVideo(path, withFrame);
}

ui::Element cameraView(ui::View& owner, ui::Binding<bool> isPresented, PickerOptions options) {
    return loaded().cameraView(owner, std::move(isPresented), std::move(options));
}

}  // namespace media

namespace preview {

int servePdfPages(const char* path) {
    return loaded().servePdfPages(path);
}

ui::Element present(PreviewRequest request) {
    return loaded().presentPreview(std::move(request));
}

}  // namespace preview

namespace app {

std::vector<std::string> uniqueEntryNames(const std::vector<std::filesystem::path>& files) {
    return loaded().uniqueEntryNames(files);
}

ZipOutcome writeZipArchive(const std::vector<std::filesystem::path>& files,
                           const std::filesystem::path& target, const ZipProgress& progress) {
    return loaded().writeZipArchive(files, target, progress);
}

}  // namespace app

namespace location {

std::unique_ptr<GeoClueSource> GeoClueSource::open(Callbacks callbacks) {
    return positionLoaded().openGeoClue(std::move(callbacks));
}

Geocoder& Geocoder::shared() {
    return networkLoaded().geocoder();
}

void Geocoder::reverse(Coordinate coordinate, std::function<void(GeocodeResult)> done) {
    (this->*networkLoaded().reverse)(coordinate, std::move(done));
}

TileLoader& TileLoader::shared() {
    return networkLoaded().tileLoader();
}

TileLoader::FetchId TileLoader::fetch(
    const TileKey& key, std::function<void(const QByteArray&, const std::string&)> done) {
    return (this->*networkLoaded().fetch)(key, std::move(done));
}

void TileLoader::cancel(FetchId fetch) {
    (this->*networkLoaded().cancel)(fetch);
}

}  // namespace location
