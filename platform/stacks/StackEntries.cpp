// The module's table of entry points: the stacks' own functions, bound inside the module.

#include "platform/stacks/StackEntries.hpp"

#include "platform/audio/DeviceInput.hpp"
#include "platform/media/CameraView.hpp"
#include "platform/notify/ReminderSound.hpp"
#include "platform/preview/PdfPages.hpp"
#include "platform/stacks/StackBuildId.hpp"

// Returns TALLOWMARK_STACKS_BUILD_ID from StackBuildId.hpp as the module was built with it; the
// pointer is to a string literal and stays valid while the module is loaded.
extern "C" __attribute__((visibility("default"))) const char* tallowmark_stacks_build_id() {
    return TALLOWMARK_STACKS_BUILD_ID;
}

extern "C" __attribute__((visibility("default"))) const stacks::Entries*
tallowmark_stack_entries() {
    // A function-local static is initialized once, even under calls from several threads, and
    // lives as long as the module, so every caller gets the same table. The designated
    // initializers must follow the member order of Entries.
    static const stacks::Entries entries{
        .openPlayer = &audio::Player::open,
        .usesSilentOutput = &audio::Player::usesSilentOutput,
        .openDeviceInput = &audio::DeviceInput::open,
        .session = &audio::Session::shared,
        .playReminderSound = &notify::ReminderSound::play,
        .openMp3Encoder = &audio::Mp3Encoder::open,
        .probeVideo = &media::probeVideo,
        .servePdfPages = &preview::servePdfPages,
        .cameraView = &media::cameraView,
        .presentPreview = &preview::present,
        .writeZipArchive = &app::writeZipArchive,
        .openGeoClue = &location::GeoClueSource::open,
        .reverseGeocode = &location::reverseGeocode,
        .fetchTile = &location::fetchTile,
        .cancelTileFetch = &location::cancelTileFetch,
    };
    return &entries;
}
