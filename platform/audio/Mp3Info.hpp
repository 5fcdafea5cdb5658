#pragma once
// Facts about an MP3 file read from its frame headers: no decoding, no device.

#include <cstdint>
#include <optional>
#include <string>

namespace audio {

struct Mp3Info {
    int sampleRate = 0;
    int channels = 0;
    int bitrateKbps = 0;  // of the first frame
    bool constantBitrate = true;
    std::int64_t frames = 0;  // MPEG audio frames
    std::int64_t samplesPerChannel = 0;

    double duration() const { return sampleRate ? double(samplesPerChannel) / sampleRate : 0; }

    // Nothing when the file cannot be read or holds no MPEG layer III frame.
    static std::optional<Mp3Info> read(const std::string& path);
};

}  // namespace audio
