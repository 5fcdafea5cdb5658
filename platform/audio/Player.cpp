/*
 * Chooses the output for a file: a SilentPlayer timed by the MP3 headers when output is silenced
 * or there is no device, otherwise a DevicePlayer on Qt Multimedia.
 */
#include "platform/audio/Player.hpp"

#include <QAudioDevice>
#include <QMediaDevices>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/audio/DevicePlayer.hpp"
#include "platform/audio/Mp3Info.hpp"
#include "platform/audio/SilentPlayer.hpp"

namespace audio {

bool Player::usesSilentOutput() {
    const char* output = std::getenv("TALLOWMARK_AUDIO_OUTPUT");
    // Only the exact value "null" forces silence.
    if (output != nullptr && std::strcmp(output, "null") == 0)
        return true;
    return QMediaDevices::audioOutputs().isEmpty();
}

std::unique_ptr<Player> Player::open(const std::string& path, std::string* error) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) {
        if (error)
            *error = "no file at " + path;
        return nullptr;
    }
    auto info = Mp3Info::read(path);
    if (usesSilentOutput()) {
        // The silent player has no other source for the length, so a file without MP3 frames is
        // refused; the device player takes it with duration 0.
        if (!info) {
            if (error)
                *error = path + " holds no MP3 frames";
            return nullptr;
        }
        return std::make_unique<SilentPlayer>(path, info->duration());
    }
    return std::make_unique<DevicePlayer>(path, info ? info->duration() : 0);
}

}  // namespace audio
