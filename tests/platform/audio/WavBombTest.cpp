// WAVE headers that claim more than any recording holds: refused, or read only as far as they
// make sense, within a small peak of memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/WavFile.hpp"
#include "support/PeakMemory.hpp"
#include "support/ScratchFolder.hpp"

namespace {

namespace fs = std::filesystem;

std::string le32(std::uint32_t value) {
    return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}
std::string le16(std::uint16_t value) {
    return {char(value), char(value >> 8)};
}

// A RIFF/WAVE file of a `fmt ` chunk claiming `formatSize` bytes (of which only the 16 of plain
// PCM are there) and a data chunk of `dataBytes` zero bytes.
std::string wave(std::uint32_t formatSize, std::uint16_t channels, std::uint32_t dataBytes) {
    std::string fmt = le16(1) + le16(channels) + le32(8000) + le32(8000u * 2 * channels) +
                      le16(std::uint16_t(2 * channels)) + le16(16);
    std::string body = "WAVE" + std::string("fmt ") + le32(formatSize) + fmt + "data" +
                       le32(dataBytes) + std::string(dataBytes, '\0');
    return "RIFF" + le32(std::uint32_t(body.size())) + body;
}

class WavBombTest : public testsupport::ScratchFolder {
  protected:
    fs::path write(const std::string& bytes) {
        const fs::path path = folder / "claim.wav";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }
};

TEST_F(WavBombTest, HeadersClaimingTooMuchAreRefusedWithinASmallPeakOfMemory) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* refusal;
    };
    const Case cases[] = {
        {"a format chunk claiming 4 GB", wave(0xFFFFFFF0u, 1, 16), "no PCM data"},
        {"65535 channels", wave(16, 65535, 16), "more than 8 channels"},
        {"nine channels", wave(16, 9, 18), "more than 8 channels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.bytes.size(), 100u);
        const fs::path path = write(c.bytes);
        std::string error;
        EXPECT_FALSE(audio::WavFile::open(path.string(), &error));
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        auto growth = testsupport::peakGrowthKilobytes([&] {
            if (auto file = audio::WavFile::open(path.string())) {
                std::vector<std::int16_t> samples;
                file->read(0, 4410, samples);
            }
        });
        ASSERT_TRUE(growth);
        EXPECT_LT(*growth, 16 * 1024) << "kilobytes at the peak";
    }
}

TEST_F(WavBombTest, ALongerFormatChunkAndEightChannelsAreRead) {
    // An extensible-sized chunk of 40 bytes whose last 24 are padding after plain PCM fields.
    std::string bytes = wave(40, 8, 32);
    bytes.insert(12 + 8 + 16, std::string(24, '\0'));
    bytes.replace(4, 4, le32(std::uint32_t(bytes.size() - 8)));
    auto file = audio::WavFile::open(write(bytes).string());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->format().channels, 8);
    EXPECT_EQ(file->frameCount(), 2);
}

}  // namespace
