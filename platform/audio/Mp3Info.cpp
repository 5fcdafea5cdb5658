/*
 * Scans an MP3 file's frame headers without decoding. It skips a leading ID3 tag, then walks from
 * frame to frame by each header's computed length, sliding one byte at a time over anything that
 * does not parse. The first frame fixes the rate, channels and bit rate. Later frames only add to
 * the counts, and clear constantBitrate when their bit rate differs.
 */
#include "platform/audio/Mp3Info.hpp"

#include <array>
#include <fstream>
#include <iterator>
#include <vector>

namespace audio {

namespace {

struct FrameHeader {
    int bitrateKbps = 0;
    int sampleRate = 0;
    int channels = 0;
    int samples = 0;
    std::size_t length = 0;
};

// MPEG version index: 3 = MPEG 1, 2 = MPEG 2, 0 = MPEG 2.5. Layer III only.
std::optional<FrameHeader> parseHeader(const unsigned char* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return std::nullopt;
    int version = (p[1] >> 3) & 3;
    int layer = (p[1] >> 1) & 3;
    int bitrateIndex = p[2] >> 4;
    int rateIndex = (p[2] >> 2) & 3;
    int padding = (p[2] >> 1) & 1;
    // Rejects the reserved version, any layer but III, free-format and invalid bit rate indices,
    // and the reserved rate index.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
        return std::nullopt;
    }
    static constexpr std::array<int, 15> mpeg1 = {0,   32,  40,  48,  56,  64,  80, 96,
                                                  112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 15> mpeg2 = {0,  8,  16, 24,  32,  40,  48, 56,
                                                  64, 80, 96, 112, 128, 144, 160};
    static constexpr std::array<int, 3> rates = {44100, 48000, 32000};
    FrameHeader header;
    bool isMpeg1 = version == 3;
    header.bitrateKbps = isMpeg1 ? mpeg1[bitrateIndex] : mpeg2[bitrateIndex];
    // MPEG 2 halves and MPEG 2.5 quarters the MPEG 1 rates, so index 0 gives 44100, 22050 or
    // 11025.
    header.sampleRate = rates[rateIndex] >> (isMpeg1 ? 0 : version == 2 ? 1 : 2);
    // Channel mode 3 is mono; every other mode carries two channels.
    header.channels = (p[3] >> 6) == 3 ? 1 : 2;
    header.samples = isMpeg1 ? 1152 : 576;
    // For 128 kbps at 44100 Hz in MPEG 1: 144 * 128000 / 44100 = 417 bytes, plus one when padded.
    header.length =
        std::size_t((header.samples / 8) * header.bitrateKbps * 1000 / header.sampleRate + padding);
    return header;
}

std::size_t skipId3(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 10 || bytes[0] != 'I' || bytes[1] != 'D' || bytes[2] != '3')
        return 0;
    // The tag size is four 7-bit bytes and counts what follows the 10-byte header.
    std::size_t size = (bytes[6] & 0x7F) << 21 | (bytes[7] & 0x7F) << 14 | (bytes[8] & 0x7F) << 7 |
                       (bytes[9] & 0x7F);
    return 10 + size;
}

}  // namespace

std::optional<Mp3Info> Mp3Info::read(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(stream), {}};

    Mp3Info info;
    std::size_t at = skipId3(bytes);
    while (at + 4 <= bytes.size()) {
        auto header = parseHeader(bytes.data() + at);
        // A header whose frame would run past the end is treated as noise too, so a truncated last
        // frame is never counted.
        if (!header || header->length < 4 || at + header->length > bytes.size()) {
            ++at;  // resynchronise on the next header
            continue;
        }
        if (info.frames == 0) {
            info.sampleRate = header->sampleRate;
            info.channels = header->channels;
            info.bitrateKbps = header->bitrateKbps;
        } else if (header->bitrateKbps != info.bitrateKbps) {
            info.constantBitrate = false;
        }
        ++info.frames;
        info.samplesPerChannel += header->samples;
        at += header->length;
    }
    if (info.frames == 0)
        return std::nullopt;
    return info;
}

}  // namespace audio
