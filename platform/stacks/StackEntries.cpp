// The module's table of entry points: the stacks' own functions, bound inside the module.

#include "platform/stacks/StackEntries.hpp"

#include "platform/app/ZipArchive.hpp"
#include "platform/audio/DeviceInput.hpp"
#include "platform/audio/Mp3Encoder.hpp"
#include "platform/media/CameraView.hpp"
#include "platform/notify/ReminderSound.hpp"
#include "platform/preview/PdfPages.hpp"
#include "platform/preview/Previewer.hpp"

extern "C" __attribute__((visibility("default"))) const stacks::Entries*
tallowmark_stack_entries() {
    using audio::Session;
    static const stacks::Entries entries{
        .openPlayer = &audio::Player::open,
        .usesSilentOutput = &audio::Player::usesSilentOutput,
        .openDeviceInput = &audio::DeviceInput::open,
        .session = &Session::shared,
        .availableInputs = &Session::availableInputs,
        .setPreferredInput = &Session::setPreferredInput,
        .preferredInput = &Session::preferredInput,
        .sampleRate = &Session::sampleRate,
        .inputChannels = &Session::inputChannels,
        .inputFormat = &Session::inputFormat,
        .setInputGain = &Session::setInputGain,
        .setCategory = &Session::setCategory,
        .setActive = &Session::setActive,
        .reportInterruption = &Session::reportInterruption,
        .playReminderSound = &notify::ReminderSound::play,
        .probeVideo = &media::probeVideo,
        .servePdfPages = &preview::servePdfPages,
        .cameraView = &media::cameraView,
        .presentPreview = &preview::present,
        .openMp3Encoder = &audio::Mp3Encoder::open,
        .uniqueEntryNames = &app::uniqueEntryNames,
        .writeZipArchive = &app::writeZipArchive,
    };
    return &entries;
}
