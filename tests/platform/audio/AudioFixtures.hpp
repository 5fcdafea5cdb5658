#pragma once
// Test fixtures for audio: tone WAV files written on the spot, and what ffprobe and an FFmpeg
// decode say about an encoded file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audiotest {

// One stretch of a tone; 0 Hz is silence. The right channel uses rightHz when given.
struct ToneSegment {
    double seconds;
    double leftHz;
    double rightHz = -1;
};

void writeToneWav(const std::filesystem::path& path, int sampleRate, int channels,
                  const std::vector<ToneSegment>& segments, double amplitude = 0.5);

// A WAV whose sample at frame f of channel c is ((f + c * 7) % 20000) - 10000: every frame of it
// can be recognised where it lands.
void writeRampWav(const std::filesystem::path& path, int sampleRate, int channels, int frames);
std::int16_t rampSample(std::int64_t frame, int channel);

struct Probe {
    std::string codec;
    int sampleRate = 0;
    int channels = 0;
    int bitRate = 0;
};
Probe probe(const std::filesystem::path& file);

struct Decoded {
    int channels = 0;
    std::vector<std::int16_t> samples;  // interleaved
    std::int64_t frames() const { return channels ? std::int64_t(samples.size()) / channels : 0; }
};
Decoded decode(const std::filesystem::path& file, int channels);

// Strength of a frequency in one channel over [fromSecond, toSecond) (Goertzel, normalised so a
// full-scale sine gives about 0.5).
double toneStrength(const Decoded& audio, int sampleRate, int channel, double hz, double fromSecond,
                    double toSecond);

// The output of a command, and whether it exited with 0.
bool runCommand(const std::string& command, std::string* output = nullptr);
std::string quoted(const std::string& text);

}  // namespace audiotest
