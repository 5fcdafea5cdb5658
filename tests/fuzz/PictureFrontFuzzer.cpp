// Any bytes as a JPEG file for a bubble: the decoder's front (the header that gives the size, the
// EXIF orientation, the JPEG decoder at a fraction of the size) never crashes, and whatever
// it decodes is within what it promises: fitted to the asked-for side, or for a JPEG an eighth of
// a picture within the pixel budget at most.

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MemoryFile.hpp"
#include "platform/media/PictureBudget.hpp"
#include "platform/media/PictureDecoder.hpp"

namespace {}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Qt's messages about broken pictures are expected here by the million.
    setenv("QT_LOGGING_RULES", "*=false", 1);
    // Qt's own decoders fill whatever a header within their limit claims, which takes seconds
    // under the sanitizers for nothing learnt about our code: a lower limit keeps each run short.
    QImageReader::setAllocationLimit(16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Only JPEGs: their header, EXIF and scaled decoding are ours; other formats go to Qt's
    // decoders whole.
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8)
        return 0;
    constexpr int kSide = 64;
    const QImage picture = media::decodePicture(fuzzing::memoryFile(data, size), kSide);
    const qint64 pixels = qint64(picture.width()) * picture.height();
    if (!picture.isNull() && std::max(picture.width(), picture.height()) > 2 * kSide &&
        pixels > media::kMostPicturePixels / 64) {
        std::fprintf(stderr, "decoded %d × %d for a side of %d\n", picture.width(),
                     picture.height(), kSide);
        std::abort();
    }
    return 0;
}
