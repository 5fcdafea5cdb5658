/*
 * Runs inside the helper process. servePdfPages loads the document, writes each page's size in
 * hundredths of a point, then answers each draw request from standard input with a picture or a
 * blank line until the input ends. pdfPictureSize is shared with the window, and both sides give
 * it sizes rounded to hundredths, so the helper draws exactly the size the window expects. Exit
 * status 1 means the document could not be opened or has too many pages; 2 means a write failed or
 * a request was malformed.
 */
#include "platform/preview/PdfPages.hpp"

#include <unistd.h>

#include <QImage>
#include <QPdfDocument>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace preview {

namespace {

bool writeAll(const char* bytes, std::size_t size) {
    while (size > 0) {
        // Keeps writing after partial writes; an error or a zero-byte write counts as failure.
        const ssize_t written = ::write(STDOUT_FILENO, bytes, size);
        if (written <= 0)
            return false;
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

bool writeText(const std::string& text) {
    return writeAll(text.data(), text.size());
}

long hundredths(double points) {
    // Clamped to 0 to 10,000,000 points first, so the hundredths fit: 612.004 points becomes
    // 61200.
    return std::lround(std::clamp(points, 0.0, 1e7) * 100);
}

// The page's size as the window learns it, so that both sides agree on its pictures' sizes.
QSizeF reportedSize(QPdfDocument& document, int page) {
    const QSizeF size = document.pagePointSize(page);
    // Rounded like sendSizes, so the picture size is computed from the very numbers the window
    // parsed.
    return {hundredths(size.width()) / 100.0, hundredths(size.height()) / 100.0};
}

bool sendSizes(QPdfDocument& document) {
    const int pages = document.pageCount();
    std::string sizes = "pages " + std::to_string(pages) + "\n";
    for (int page = 0; page < pages; ++page) {
        const QSizeF size = document.pagePointSize(page);
        sizes += "page " + std::to_string(hundredths(size.width())) + " " +
                 std::to_string(hundredths(size.height())) + "\n";
    }
    return writeText(sizes);
}

bool sendPicture(QPdfDocument& document, int page, int width) {
    const QSize size = pdfPictureSize(reportedSize(document, page), width);
    // A page with no width or height is answered as blank without rendering, as is a render whose
    // size differs from the one asked.
    QImage picture = size.isEmpty() ? QImage() : document.render(page, size);
    if (picture.isNull() || picture.size() != size)
        return writeText("blank " + std::to_string(page) + "\n");
    // Converted so the bytes are in the format the window reads.
    picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (!writeText("picture " + std::to_string(page) + " " + std::to_string(size.width()) + " " +
                   std::to_string(size.height()) + "\n"))
        return false;
    const std::size_t row = std::size_t(size.width()) * 4;
    for (int y = 0; y < size.height(); ++y)
        if (!writeAll(reinterpret_cast<const char*>(picture.constScanLine(y)), row))
            return false;
    return true;
}

}  // namespace

QSize pdfPictureSize(QSizeF points, int width) {
    if (!(points.width() > 0) || !(points.height() > 0) || width <= 0)
        return {};
    double shownWidth = std::min(width, kWidestPdfPicture);
    // For 612 × 792 points at 800 pixels this gives 800 × 1035.3, under the pixel limit, so 800 ×
    // 1035.
    double shownHeight = shownWidth * points.height() / points.width();
    const double pixels = shownWidth * shownHeight;
    if (pixels > double(kMostPdfPicturePixels)) {
        // Both sides shrink by the same factor, so the page keeps its shape and holds about
        // kMostPdfPicturePixels.
        const double shrink = std::sqrt(double(kMostPdfPicturePixels) / pixels);
        shownWidth *= shrink;
        shownHeight *= shrink;
    }
    const int pictureWidth = std::max(1, int(shownWidth));
    // Caps the height by what the truncated width allows, so width × height stays within the
    // limit, even when a very thin page leaves a width of 1.
    const double tallest = double(kMostPdfPicturePixels / pictureWidth);
    return {pictureWidth, int(std::clamp(shownHeight, 1.0, tallest))};
}

int servePdfPages(const char* path) {
    QPdfDocument document;
    document.load(QString::fromLocal8Bit(path));
    // Status 1 covers both an unopened document and one with more than kMostPdfPages.
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() > kMostPdfPages)
        return 1;
    if (!sendSizes(document))
        return 2;
    char line[64];
    // Each request is one short line; reading stops when the window closes the helper's input.
    while (std::fgets(line, sizeof line, stdin)) {
        int page = -1;
        int width = 0;
        // A malformed request or an out-of-range page ends the helper with status 2.
        if (std::sscanf(line, "draw %d %d", &page, &width) != 2 || page < 0 ||
            page >= document.pageCount())
            return 2;
        if (!sendPicture(document, page, width))
            return 2;
    }
    return 0;
}

}  // namespace preview
