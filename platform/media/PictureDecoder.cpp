#include "platform/media/PictureDecoder.hpp"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>

#include "platform/foundation/Log.hpp"

namespace media {

QImage decodePicture(const std::string& path, int maxSide) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (maxSide > 0 && full.isValid() && std::max(full.width(), full.height()) > maxSide)
        reader.setScaledSize(full.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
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
