#pragma once
// JPEG decoding at full size or at 1/2, 1/4 or 1/8 of it with libjpeg itself, for thumbnails and
// the previewer:
// the whole file is handed to the decoder at once (its fastest entropy decoding needs the data in
// one piece), and the decoder writes straight into the picture's own 32-bit pixels. Orientation
// is left to the caller. Safe on any thread.

#include <QByteArray>
#include <QImage>

namespace media {

enum class JpegFailure {
    none,
    colours,  // colours libjpeg does not turn into RGB itself (CMYK, YCCK): another decoder may
    refused,  // broken, beyond the pixel budget, shorter than the picture it claims, or needing
              // more memory than libjpeg may use
};

// `jpeg` decoded at 1/divisor of its size (divisor 1, 2, 4 or 8), as the stored pixels are laid
// out, in QImage::Format_RGB32; a null image when `jpeg` is empty or libjpeg refuses the data or
// its colours (`failure` says which).
QImage decodeJpegScaled(const QByteArray& jpeg, int divisor, JpegFailure* failure = nullptr);

}  // namespace media
