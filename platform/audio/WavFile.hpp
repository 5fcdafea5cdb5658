#pragma once
// A RIFF/WAVE file of 16-bit PCM read frame by frame. Used as a stand-in microphone.

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/Format.hpp"

namespace audio {

class WavFile {
  public:
    // Nothing when the file is missing, not WAVE, or not 16-bit integer PCM; `error` says why.
    static std::optional<WavFile> open(const std::string& path, std::string* error = nullptr);

    const Format& format() const { return format_; }
    std::int64_t frameCount() const { return frameCount_; }

    // Reads `count` frames starting at `frame` into `out` (interleaved, the file's channels).
    // Frames past the end read as silence.
    void read(std::int64_t frame, std::int64_t count, std::vector<std::int16_t>& out);

    WavFile(WavFile&&) = default;
    WavFile& operator=(WavFile&&) = default;

  private:
    WavFile() = default;

    std::ifstream stream_;
    Format format_;
    std::int64_t dataOffset_ = 0;
    std::int64_t frameCount_ = 0;
};

}  // namespace audio
