#pragma once
// LAME's MP3 encoder at a constant bit rate: mono for one channel, else plain stereo, input rate
// kept, no VBR tag. Part of the sound stack, so the program loads LAME with a recording's first
// use and not with its first frame (platform/stacks/StackEntries.hpp).

#include <cstddef>
#include <memory>
#include <string>

namespace audio {

class Mp3Encoder {
  public:
    struct Settings {
        int sampleRate = 0;
        int channels = 1;
        int quality = 7;  // LAME's 0 (best) to 9 (fastest)
        int bitrateKbps = 128;
    };

    // A started encoder, or null with `error` saying what LAME refused.
    static std::unique_ptr<Mp3Encoder> open(const Settings& settings, std::string* error);
    virtual ~Mp3Encoder() = default;

    // Encodes `frames` frames of interleaved 16-bit samples into `out`; answers the bytes
    // written, or a negative LAME error code.
    virtual int encode(const short* samples, std::size_t frames, unsigned char* out,
                       std::size_t capacity) = 0;
    // Writes out what the encoder still holds; the same answer as encode.
    virtual int flush(unsigned char* out, std::size_t capacity) = 0;
};

}  // namespace audio
