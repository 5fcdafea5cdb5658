#include "platform/media/PictureDecoder.hpp"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>
#include <algorithm>

#include "platform/foundation/Log.hpp"
#include "platform/media/JpegScaledDecoder.hpp"
#include "platform/media/PictureBudget.hpp"

namespace media {
namespace {

// A JPEG decoder reaches 1/2, 1/4 and 1/8 of the size directly, skipping most of the work: the
// smallest of those that still covers maxSide (at most twice maxSide).
int jpegDivisor(QSize full, int maxSide) {
    const int longSide = std::max(full.width(), full.height());
    int divisor = 1;
    while (divisor < 8 && longSide / (divisor * 2) >= maxSide)
        divisor *= 2;
    return divisor;
}

// What the reader's automatic transformation does: mirror and flip first, then a quarter turn.
QImage upright(QImage picture, QImageIOHandler::Transformations turn) {
    picture = std::move(picture).mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
                                          turn.testFlag(QImageIOHandler::TransformationFlip));
    if (turn.testFlag(QImageIOHandler::TransformationRotate90))
        picture = picture.transformed(QTransform().rotate(90));
    return picture;
}

// A JPEG's bytes, to be decoded in one piece; empty when the file cannot be read or is larger
// than any camera's picture, which is then read as it is decoded.
QByteArray wholeJpeg(const std::string& path) {
    constexpr qint64 kLargestHeld = qint64(64) << 20;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestHeld)
        return {};
    return file.readAll();
}

}  // namespace

QImage decodePicture(const std::string& path, int maxSide) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && !withinPixelBudget(full)) {
        foundation::logError("media: refused the picture " + path,
                             "it claims " + std::to_string(full.width()) + " × " +
                                 std::to_string(full.height()) + " pixels");
        return {};
    }
    const bool shrink =
        maxSide > 0 && full.isValid() && std::max(full.width(), full.height()) > maxSide;
    if (full.isValid() && reader.format() == "jpeg") {
        // libjpeg itself, also at full size: Qt's reader would refuse pictures the budget allows.
        const int divisor = shrink ? jpegDivisor(full, maxSide) : 1;
        const QByteArray whole = wholeJpeg(path);
        JpegFailure failure = JpegFailure::none;
        QImage scaled = decodeJpegScaled(whole, divisor, &failure);
        if (!scaled.isNull())
            return upright(std::move(scaled), reader.transformation());
        if (!whole.isEmpty() && failure == JpegFailure::refused) {
            foundation::logError("media: cannot read the picture " + path, "libjpeg refused it");
            return {};
        }
        // libjpeg refused its colours (CMYK, say), or the file is too big to hold: Qt's reader
        // converts them, reading as it goes.
        if (shrink)
            reader.setScaledSize(QSize((full.width() + divisor - 1) / divisor,
                                       (full.height() + divisor - 1) / divisor));
    } else if (shrink) {
        reader.setScaledSize(full.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    }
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
