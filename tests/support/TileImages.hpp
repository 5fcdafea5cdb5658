#pragma once
// Map tiles for the tests' local tile server: a square of one colour, encoded as the PNG a tile
// server answers with, so that a drawn map shows which tile landed where.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace testsupport {

inline QByteArray solidTilePng(const QColor& color) {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return bytes;
}

}  // namespace testsupport
