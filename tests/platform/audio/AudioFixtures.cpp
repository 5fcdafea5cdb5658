/*
 * Provides fixtures for audio tests. It writes 16-bit PCM WAV inputs, either sine tones built
 * segment by segment or a deterministic ramp. It reads results back by shelling out to ffprobe and
 * ffmpeg, and measures one frequency's strength with a Goertzel filter. Inputs come from
 * writeToneWav and writeRampWav; probe and decode read the code's output, and toneStrength or
 * rampSample check it.
 */
#include "platform/audio/AudioFixtures.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <regex>

namespace audiotest {

namespace {

// Low byte first, as WAV fields are little-endian.
void put16(std::ofstream& out, std::uint16_t v) {
    out.put(char(v & 0xFF));
    out.put(char(v >> 8));
}
void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, std::uint16_t(v & 0xFFFF));
    put16(out, std::uint16_t(v >> 16));
}

// Builds the 44-byte canonical header. The RIFF size is 36 plus the data bytes, counting
// everything after its own 8 bytes. Format 1 is PCM, and the fmt chunk is 16 bytes. For example,
// 48000 Hz stereo gives a byte rate of 192000 and a block align of 4. Samples must already be
// interleaved by frame.
void writeWav(const std::filesystem::path& path, int sampleRate, int channels,
              const std::vector<std::int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, std::uint16_t(channels));
    put32(out, std::uint32_t(sampleRate));
    put32(out, std::uint32_t(sampleRate * channels * 2));
    put16(out, std::uint16_t(channels * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (auto s : samples)
        put16(out, std::uint16_t(s));
}

// A regex scan, not a JSON parser. The optional quote lets both quoted and bare numbers match, and
// a missing key yields 0.
int intField(const std::string& json, const std::string& key) {
    std::smatch match;
    std::regex pattern("\"" + key + "\": \"?([0-9]+)");
    return std::regex_search(json, match, pattern) ? std::stoi(match[1]) : 0;
}

}  // namespace

// `frame` keeps counting across segments, so the phase stays continuous at each boundary. Frames
// per segment are round(seconds × rate); 0.25 s at 44100 Hz gives 11025. Only the second channel
// may use rightHz, and a negative rightHz means it follows leftHz.
void writeToneWav(const std::filesystem::path& path, int sampleRate, int channels,
                  const std::vector<ToneSegment>& segments, double amplitude) {
    std::vector<std::int16_t> samples;
    std::int64_t frame = 0;
    for (const auto& segment : segments) {
        auto frames = std::int64_t(std::llround(segment.seconds * sampleRate));
        for (std::int64_t i = 0; i < frames; ++i, ++frame) {
            double t = double(frame) / sampleRate;
            for (int c = 0; c < channels; ++c) {
                double hz = (c == 1 && segment.rightHz >= 0) ? segment.rightHz : segment.leftHz;
                double value = amplitude * std::sin(2 * std::numbers::pi * hz * t);
                // Scaled by 32767, so an amplitude of 1.0 spans ±32767.
                samples.push_back(std::int16_t(std::lround(value * 32767)));
            }
        }
    }
    writeWav(path, sampleRate, channels, samples);
}

// Each channel cycles from -10000 to 9999 over 20000 frames, with each channel 7 frames ahead of
// the one before. Frame 0 gives -10000 on channel 0 and -9993 on channel 1.
std::int16_t rampSample(std::int64_t frame, int channel) {
    return std::int16_t((frame + channel * 7) % 20000 - 10000);
}

void writeRampWav(const std::filesystem::path& path, int sampleRate, int channels, int frames) {
    std::vector<std::int16_t> samples;
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c)
            samples.push_back(rampSample(f, c));
    }
    writeWav(path, sampleRate, channels, samples);
}

// Wraps text in single quotes for sh; each embedded quote becomes '\'', which closes the quote,
// adds an escaped quote and reopens it.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Only stdout is captured. The output is stored even when the command fails, and the result is
// true only for an exit status of 0.
bool runCommand(const std::string& command, std::string* output) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    std::string text;
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        text.append(chunk, got);
    int status = ::pclose(pipe);
    if (output)
        *output = std::move(text);
    return status == 0;
}

// The command's result is ignored; if nothing matches, the codec stays empty and the numbers stay
// 0.
Probe probe(const std::filesystem::path& file) {
    std::string json;
    runCommand(
        "ffprobe -v error -select_streams a:0 -show_entries "
        "stream=codec_name,sample_rate,channels,bit_rate -of json " +
            quoted(file.string()),
        &json);
    Probe result;
    std::smatch match;
    if (std::regex_search(json, match, std::regex("\"codec_name\": \"([a-z0-9]+)\""))) {
        result.codec = match[1];
    }
    result.sampleRate = intField(json, "sample_rate");
    result.channels = intField(json, "channels");
    result.bitRate = intField(json, "bit_rate");
    return result;
}

// ffmpeg converts to the requested channel count as signed 16-bit little-endian samples on stdout.
// A trailing odd byte is dropped by the halving.
Decoded decode(const std::filesystem::path& file, int channels) {
    std::string bytes;
    runCommand("ffmpeg -v error -i " + quoted(file.string()) + " -f s16le -acodec pcm_s16le -ac " +
                   std::to_string(channels) + " -",
               &bytes);
    Decoded decoded;
    decoded.channels = channels;
    decoded.samples.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < decoded.samples.size(); ++i) {
        decoded.samples[i] = std::int16_t(std::uint8_t(bytes[2 * i]) | (bytes[2 * i + 1] << 8));
    }
    return decoded;
}

// A Goertzel filter over the frames [from, to), clipped to the audio's length. An empty range
// returns 0. The magnitude is divided by the frame count, so a pure sine at the probed frequency
// measures about half its amplitude: a full-scale tone gives roughly 0.5.
double toneStrength(const Decoded& audio, int sampleRate, int channel, double hz, double fromSecond,
                    double toSecond) {
    auto from = std::int64_t(fromSecond * sampleRate);
    auto to = std::min(audio.frames(), std::int64_t(toSecond * sampleRate));
    if (to <= from)
        return 0;
    double coefficient = 2 * std::cos(2 * std::numbers::pi * hz / sampleRate);
    double s1 = 0, s2 = 0;
    for (auto f = from; f < to; ++f) {
        // Samples are interleaved, so frame f of `channel` sits at f × channels + channel.
        double x = audio.samples[std::size_t(f * audio.channels + channel)] / 32768.0;
        double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return std::sqrt(std::max(0.0, power)) / double(to - from);
}

}  // namespace audiotest
