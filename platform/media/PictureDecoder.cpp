#include "platform/media/PictureDecoder.hpp"

#include <QBuffer>
#include <QFile>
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

// Files up to this size are read whole in one go and decoded from memory: the JPEG decoder then
// sees all the compressed data at once and stays on its fast path, instead of refilling a small
// buffer (where every refill drops it to its slow path for a while). Bigger files are streamed.
constexpr qint64 kReadWholeUpTo = qint64(64) << 20;

QImage decodeFrom(QIODevice& device, const std::string& path, int maxSide) {
    QImageReader reader(&device);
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

}  // namespace

QImage decodePicture(const std::string& path, int maxSide) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        foundation::logError("media: cannot read the picture " + path,
                             file.errorString().toStdString());
        return {};
    }
    if (file.size() > kReadWholeUpTo)
        return decodeFrom(file, path, maxSide);
    QByteArray bytes = file.readAll();
    file.close();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeFrom(buffer, path, maxSide);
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
