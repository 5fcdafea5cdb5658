/*
 * Holds a picture at its shown size together with the strokes drawn on it, and writes them into
 * the file at full size. The constructor decodes the picture and records its upright full size and
 * its writable format. beginStroke, extendStroke and endStroke build strokes in the shown
 * picture's pixels. rendered scales the strokes onto any copy of the picture, and save encodes the
 * full-size result and replaces the file.
 */
#include "platform/preview/Markup.hpp"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "platform/cloud/AtomicFile.hpp"
#include "platform/media/PictureBudget.hpp"
#include "platform/media/PictureDecoder.hpp"

namespace preview {

namespace {

QByteArray writableFormat(const QByteArray& format) {
    return QImageWriter::supportedImageFormats().contains(format) ? format : QByteArray();
}

}  // namespace

Markup::Markup(const std::filesystem::path& path, int shownSide) : path_(path) {
    QImageReader reader(QString::fromStdString(path.string()));
    reader.setAutoTransform(true);
    format_ = writableFormat(reader.format());
    // The size in the file's header is checked before anything is decoded, so a picture above the
    // budget is refused without being decoded.
    if (reader.size().isValid() && !media::withinPixelBudget(reader.size())) {
        loadError_ = "the picture claims more pixels than can be shown";
        return;
    }
    fullSize_ = reader.size();
    // With auto-transform on, a 90-degree turn swaps width and height, so fullSize_ is kept
    // upright like the decoded picture.
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        fullSize_.transpose();
    picture_ = media::decodePicture(path.string(), shownSide);
    if (picture_.isNull())
        loadError_ = "the picture cannot be decoded";
    else if (!fullSize_.isValid())
        fullSize_ = picture_.size();
}

void Markup::beginStroke(QPointF at, QColor color, double width) {
    if (width <= 0)
        width = std::max(2.0, std::max(picture_.width(), picture_.height()) / 150.0);
    strokes_.push_back({color, width, {at}});
}

void Markup::extendStroke(QPointF to) {
    if (!strokes_.empty())
        strokes_.back().points.push_back(to);
}

void Markup::endStroke() {
    if (strokes_.empty())
        return;
    const Stroke& last = strokes_.back();
    QPainterPath line(last.points.front());
    for (std::size_t i = 1; i < last.points.size(); ++i)
        line.lineTo(last.points[i]);
    QPainterPathStroker pen;
    pen.setWidth(std::max(last.width, 1.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    QPainterPath inked = pen.createStroke(line);
    // A stroke of only one point is tested as a dot of its width.
    if (last.points.size() == 1)
        inked.addEllipse(last.points.front(), last.width / 2, last.width / 2);
    if (!inked.intersects(QRectF(picture_.rect())))
        strokes_.pop_back();
}

void Markup::undo() {
    if (!strokes_.empty())
        strokes_.pop_back();
}

QImage Markup::rendered(QImage picture) const {
    const bool alpha = picture.hasAlphaChannel();
    // Moved in, the whole picture is drawn on where it lies instead of on a copy.
    QImage result =
        std::move(picture).convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    // Strokes are in the shown picture's pixels, and the scale maps them onto result: a shown
    // width of 1500 onto 6000 gives 4, so a 20-pixel stroke is drawn 80 wide.
    painter.scale(double(result.width()) / picture_.width(),
                  double(result.height()) / picture_.height());
    drawStrokes(painter, strokes_);
    painter.end();
    return result;
}

bool Markup::save(std::string* error) {
    if (!canSave()) {
        if (error)
            *error = "pictures of this format cannot be written";
        return false;
    }
    // The shown picture may be a fraction of the file's: the strokes go into the whole of it.
    const bool shownWhole = picture_.size() == fullSize_;
    // A side of 0 has the file decoded at full size.
    QImage whole = shownWhole ? picture_ : media::decodePicture(path_.string(), 0);
    if (whole.isNull()) {
        if (error)
            *error = "the picture cannot be read at full size";
        return false;
    }
    QImage result = rendered(std::move(whole));
    QByteArray bytes;
    // The picture is encoded into memory first, so the file is touched only after encoding has
    // succeeded.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format_);
    writer.setQuality(95);
    if (!writer.write(result)) {
        if (error)
            *error = "cannot encode the picture: " + writer.errorString().toStdString();
        return false;
    }
    if (!cloud::writeReplacing(path_, bytes.toStdString(), error))
        return false;
    // The shown picture gets the strokes too, at its own scale, so it matches the saved file once
    // the strokes are cleared.
    picture_ = shownWhole ? std::move(result) : rendered(picture_);
    strokes_.clear();
    return true;
}

void drawStrokes(QPainter& painter, const std::vector<Stroke>& strokes) {
    for (const Stroke& stroke : strokes) {
        QPen pen(stroke.color, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        // A single point is drawn as a dot the pen's width across, rounded by the pen's round cap.
        if (stroke.points.size() == 1) {
            painter.drawPoint(stroke.points.front());
            continue;
        }
        QPainterPath path(stroke.points.front());
        for (std::size_t i = 1; i < stroke.points.size(); ++i)
            path.lineTo(stroke.points[i]);
        painter.strokePath(path, pen);
    }
}

}  // namespace preview
