#pragma once
// What a picture may cost to decode. A header is read before any decoding, and a picture whose
// header claims more than this is refused: a file of a few hundred bytes can claim billions of
// pixels, and the decoders would allocate for all of them.

#include <QSize>
#include <cstdint>

namespace media {

// Beyond any camera's picture (a 100-megapixel panorama still fits).
inline constexpr std::int64_t kMostPicturePixels = 100'000'000;

// What libjpeg may hold at once, above all a progressive picture's whole coefficient buffer; it
// fails rather than allocates more.
inline constexpr long kMostJpegDecoderBytes = 512L << 20;

inline bool withinPixelBudget(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width * height <= kMostPicturePixels;
}

inline bool withinPixelBudget(QSize size) {
    return withinPixelBudget(size.width(), size.height());
}

}  // namespace media
