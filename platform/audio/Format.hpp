#pragma once
// The capture format: interleaved signed 16-bit little-endian PCM.

#include <cstddef>

namespace audio {

struct Format {
    int sampleRate = 0;
    int channels = 0;

    int bytesPerFrame() const { return channels * 2; }
    bool valid() const { return sampleRate > 0 && channels > 0; }
    bool operator==(const Format&) const = default;
};

// The sample rates an MP3 stream can carry (MPEG 1, 2 and 2.5).
bool isMp3SampleRate(int sampleRate);

}  // namespace audio
