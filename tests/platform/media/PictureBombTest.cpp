// Pictures whose few hundred bytes claim a size no camera makes: refused before the decoders
// allocate for them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/media/PictureDecoder.hpp"
#include "support/MediaFixtures.hpp"
#include "support/PeakMemory.hpp"
#include "support/ScratchFolder.hpp"

namespace {

namespace fs = std::filesystem;

// Rewrites the size in the frame header (SOF0–SOF2) of the JPEG at `path`.
void claimJpegSize(const fs::path& path, int width, int height) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes.at(at)); };
    std::size_t at = 2;  // after the start marker
    while (at + 4 < bytes.size() && byte(at) == 0xFF) {
        const unsigned marker = byte(at + 1);
        const std::size_t length = (byte(at + 2) << 8) | byte(at + 3);
        if (marker >= 0xC0 && marker <= 0xC2) {
            bytes[at + 5] = char(height >> 8);
            bytes[at + 6] = char(height & 0xFF);
            bytes[at + 7] = char(width >> 8);
            bytes[at + 8] = char(width & 0xFF);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
            return;
        }
        at += 2 + length;
    }
    FAIL() << "no frame header in " << path;
}

class PictureBombTest : public testsupport::ScratchFolder {};

TEST_F(PictureBombTest, ClaimedGiantsAreRefusedWithinASmallPeakOfMemory) {
    struct Case {
        const char* name;
        int side;
    };
    // The first claims four times the pixel budget; the second fits it, but its progressive
    // coefficients alone (98 megapixels × 3 colours × 2 bytes) are beyond what libjpeg may use;
    // the third fits both, but its coefficients would still take 294 MB, and its few hundred
    // bytes cannot hold a picture of the size it claims.
    for (Case c : {Case{"beyond the pixel budget", 20000}, Case{"beyond libjpeg's memory", 9900},
                   Case{"beyond what its bytes can hold", 7000}}) {
        SCOPED_TRACE(c.name);
        const fs::path bomb = folder / "bomb.jpg";
        ASSERT_TRUE(
            testsupport::runTool("convert -size 16x16 xc:red -type TrueColor -interlace Plane "
                                 "-sampling-factor 1x1 '" +
                                 bomb.string() + "'"));
        claimJpegSize(bomb, c.side, c.side);
        ASSERT_LT(fs::file_size(bomb), 1024u);

        EXPECT_TRUE(media::decodePicture(bomb.string(), 96).isNull());
        EXPECT_TRUE(media::decodePicture(bomb.string(), 0).isNull());
        auto growth = testsupport::peakGrowthKilobytes(
            [&] { (void)media::decodePicture(bomb.string(), 96); });
        ASSERT_TRUE(growth);
        EXPECT_LT(*growth, 64 * 1024) << "kilobytes at the peak";
    }
}

TEST_F(PictureBombTest, AProgressivePictureWithinTheBudgetStillDecodes) {
    const fs::path picture = folder / "progressive.jpg";
    ASSERT_TRUE(testsupport::runTool("convert -size 2000x1000 xc:gray -interlace Plane '" +
                                     picture.string() + "'"));
    const QImage scaled = media::decodePicture(picture.string(), 300);
    EXPECT_EQ(scaled.size(), QSize(500, 250));
}

}  // namespace
