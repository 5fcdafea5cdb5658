#pragma once
// The entry points of the stacks the first frame does not need: sound through Qt Multimedia and
// the sound server's client, MP3 recording through LAME, videos, PDFs, the camera and the
// previewer through FFmpeg, Qt PDF and Qt Multimedia, zip archives through minizip, the location
// service's client through Qt Positioning, and the place of a position and map tiles through Qt
// Network. Loading them is a large part of a start, so the program loads them from a module of
// their own ("tallowmark-stacks.so", beside the program) the first time one of these is called,
// through the same functions everything else calls (StackForwarders.cpp). Tests and benchmarks
// link the stacks in directly instead.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/ZipArchive.hpp"
#include "platform/audio/Format.hpp"
#include "platform/audio/InputQueue.hpp"
#include "platform/audio/Mp3Encoder.hpp"
#include "platform/audio/Player.hpp"
#include "platform/audio/Session.hpp"
#include "platform/location/GeoClueSource.hpp"
#include "platform/location/Geocoder.hpp"
#include "platform/location/TileLoader.hpp"
#include "platform/media/Picker.hpp"
#include "platform/media/VideoProbe.hpp"
#include "platform/preview/Previewer.hpp"
#include "platform/ui/core/Element.hpp"

namespace stacks {

struct Entries {
    // Sound: playing, recording from the device, the process's audio session and reminders'
    // sounds.
    std::unique_ptr<audio::Player> (*openPlayer)(const std::string& path, std::string* error);
    bool (*usesSilentOutput)();
    std::unique_ptr<audio::InputQueue> (*openDeviceInput)(const audio::Format& format,
                                                          std::size_t bufferBytes,
                                                          audio::InputQueue::Callback callback,
                                                          std::string* error);
    audio::Session& (*session)();
    void (*playReminderSound)(const std::string& soundName);
    // Recording voice memos as MP3.
    std::unique_ptr<audio::Mp3Encoder> (*openMp3Encoder)(
        const audio::Mp3Encoder::Settings& settings, std::string* error);
    // Videos, PDFs, the camera and the previewer.
    std::optional<media::VideoFacts> (*probeVideo)(const std::string& path, bool withFrame);
    int (*servePdfPages)(const char* path);
    ui::Element (*cameraView)(ui::View& owner, ui::Binding<bool> isPresented,
                              media::PickerOptions options);
    ui::Element (*presentPreview)(preview::PreviewRequest request);
    // Zip archives of shared files.
    app::ZipOutcome (*writeZipArchive)(const std::vector<std::filesystem::path>& files,
                                       const std::filesystem::path& target,
                                       const app::ZipProgress& progress);
    // The location service's client, the place of a position, and map tiles.
    std::unique_ptr<location::GeoClueSource> (*openGeoClue)(
        location::GeoClueSource::Callbacks callbacks);
    void (*reverseGeocode)(location::Coordinate coordinate,
                           std::function<void(location::GeocodeResult)> done);
    location::TileLoader::FetchId (*fetchTile)(
        const location::TileKey& key,
        std::function<void(const QByteArray& bytes, const std::string& error)> done);
    void (*cancelTileFetch)(location::TileLoader::FetchId fetch);
};

// The module's entries, loaded on the first call (from any thread); null when the module is
// missing, cannot be loaded or comes from another build. Each call that finds them missing tells
// the user why (unavailableReason), in the window, and the feature asked for is not there.
const Entries* loaded();
// Why the stacks cannot be used, in the user's language; empty while they load or loaded.
std::string unavailableReason();

}  // namespace stacks

// The module's exported symbols: the build it comes from, asked first (a module of any other
// build, whatever its table, is refused before anything else of it is read), then its table.
extern "C" const char* tallowmark_stacks_build_id();
extern "C" const stacks::Entries* tallowmark_stack_entries();
