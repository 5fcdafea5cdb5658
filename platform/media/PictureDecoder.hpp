#pragma once
// Pictures read from files for showing: scaled down while decoding (a JPEG is decoded at a
// fraction of its size instead of in full and then shrunk) and turned the right way up by its
// EXIF orientation. Safe on any thread.

#include <QImage>
#include <string>

namespace media {

// The picture at `path` scaled down for showing at maxSide × maxSide pixels (0: full size), right
// way up: fitted within maxSide, except that a JPEG stops at the decoder's own 1/2, 1/4 or 1/8
// step that still covers maxSide (so at most twice maxSide a side). Never enlarged. Any picture
// within the pixel budget (PictureBudget.hpp) is read, JPEGs at full size too. A null image
// when the file cannot be read; the reason is logged.
QImage decodePicture(const std::string& path, int maxSide);

// The picture encoded as JPEG at the best quality; empty when encoding failed.
std::string encodeJpeg(const QImage& picture);

}  // namespace media
