/*
 * Parses a RIFF WAVE file chunk by chunk and keeps the stream open for later reads. The fmt chunk
 * gives the format, and the first data chunk after it records where samples start and how many
 * whole frames there are. Unknown chunks, and data seen before fmt, are skipped. read then fetches
 * frames by seeking into the data, decoding little-endian samples and padding with silence.
 */
#include "platform/audio/WavFile.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace audio {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Everything a `fmt ` chunk says fits in its first 40 bytes (the extensible form); the rest of a
// longer one is skipped unread, whatever size it claims.
constexpr std::uint32_t kFormatFieldsBytes = 40;
constexpr int kMostChannels = 8;

std::uint32_t le32(const unsigned char* p) {
    // The top byte is widened first, so shifting it by 24 stays in unsigned range.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}

bool fail(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return false;
}

}  // namespace

std::optional<WavFile> WavFile::open(const std::string& path, std::string* error) {
    WavFile file;
    file.stream_.open(path, std::ios::binary);
    if (!file.stream_) {
        fail(error, "cannot open " + path);
        return std::nullopt;
    }
    std::array<unsigned char, 12> riff{};
    if (!file.stream_.read(reinterpret_cast<char*>(riff.data()), riff.size()) ||
        std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        fail(error, path + " is not a WAVE file");
        return std::nullopt;
    }
    bool haveFormat = false;
    int bitsPerSample = 0;
    for (;;) {
        std::array<unsigned char, 8> header{};
        if (!file.stream_.read(reinterpret_cast<char*>(header.data()), header.size()))
            break;
        std::uint32_t size = le32(header.data() + 4);
        std::int64_t body = file.stream_.tellg();
        // A fmt chunk under 16 bytes is skipped like any unknown chunk.
        if (std::memcmp(header.data(), "fmt ", 4) == 0 && size >= 16) {
            std::array<unsigned char, kFormatFieldsBytes> fmt{};
            file.stream_.read(reinterpret_cast<char*>(fmt.data()),
                              std::min(size, kFormatFieldsBytes));
            std::uint16_t tag = le16(fmt.data());
            if (tag == kFormatExtensible && size >= 26)
                tag = le16(fmt.data() + 24);
            if (tag != kFormatPcm) {
                fail(error, path + " is not integer PCM");
                return std::nullopt;
            }
            file.format_.channels = le16(fmt.data() + 2);
            if (file.format_.channels > kMostChannels) {
                fail(error, path + " has more than " + std::to_string(kMostChannels) + " channels");
                return std::nullopt;
            }
            file.format_.sampleRate = int(le32(fmt.data() + 4));
            bitsPerSample = le16(fmt.data() + 14);
            haveFormat = true;
        } else if (std::memcmp(header.data(), "data", 4) == 0 && haveFormat) {
            if (bitsPerSample != 16 || !file.format_.valid()) {
                fail(error, path + " is not 16-bit PCM");
                return std::nullopt;
            }
            file.dataOffset_ = body;
            // A trailing partial frame is dropped: 10 bytes of stereo give 2 frames.
            file.frameCount_ = size / file.format_.bytesPerFrame();
            return file;
        }
        // A short read can set the fail bit, and clearing it lets the seek work. Chunk bodies are
        // padded to an even length, so a 5-byte chunk is followed by one pad byte.
        file.stream_.clear();
        file.stream_.seekg(body + size + (size & 1));
    }
    fail(error, path + " has no PCM data");
    return std::nullopt;
}

void WavFile::read(std::int64_t frame, std::int64_t count, std::vector<std::int16_t>& out) {
    const int channels = format_.channels;
    out.assign(std::size_t(count * channels), 0);
    // Frames past the end stay zero: with 100 frames, reading 20 from frame 90 copies 10 and
    // leaves 10 silent. A start past the end copies nothing.
    std::int64_t available = std::clamp<std::int64_t>(frameCount_ - frame, 0, count);
    if (available == 0)
        return;
    stream_.clear();
    stream_.seekg(dataOffset_ + frame * format_.bytesPerFrame());
    std::vector<unsigned char> bytes(std::size_t(available * format_.bytesPerFrame()));
    stream_.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    // Counted from what the stream actually gave, so after a short read the remaining samples stay
    // zero.
    std::size_t got = std::size_t(stream_.gcount()) / 2;
    for (std::size_t i = 0; i < got; ++i)
        out[i] = std::int16_t(le16(bytes.data() + 2 * i));
}

}  // namespace audio
