#include "platform/media/PictureDecoder.hpp"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>

#include "platform/foundation/Log.hpp"

namespace media {
namespace {

// A JPEG decoder reaches 1/2, 1/4 and 1/8 of the size directly, skipping most of the work; a
// size in between costs a full decode plus a smooth shrink. For JPEG the smallest of those
// sizes that still covers maxSide is taken (at most twice maxSide); other formats fit maxSide.
QSize decodeSize(QSize full, int maxSide, bool jpeg) {
    if (!jpeg)
        return full.scaled(maxSide, maxSide, Qt::KeepAspectRatio);
    const int longSide = std::max(full.width(), full.height());
    int divisor = 1;
    while (divisor < 8 && longSide / (divisor * 2) >= maxSide)
        divisor *= 2;
    return QSize((full.width() + divisor - 1) / divisor, (full.height() + divisor - 1) / divisor);
}

}  // namespace

QImage decodePicture(const std::string& path, int maxSide) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (maxSide > 0 && full.isValid() && std::max(full.width(), full.height()) > maxSide)
        reader.setScaledSize(decodeSize(full, maxSide, reader.format() == "jpeg"));
    QImage picture = reader.read();
    if (picture.isNull())
        foundation::logError("media: cannot read the picture " + path,
                             reader.errorString().toStdString());
    return picture;
}

std::string encodeJpeg(const QImage& picture) {
    if (picture.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPEG", 100))
        return {};
    return bytes.toStdString();
}

}  // namespace media
