#pragma once
// Qt PDF's reading and drawing of a document, for the PDF helper process (PdfProbe.hpp): a hostile
// file can make it loop for ever or draw without end, so it runs only in that helper, under the
// helper's deadline and address-space limit.
//
// What the helper says on its standard output, in order:
//     "pages N\n", then N lines "page W H\n" (each page's size in hundredths of a point);
// then, for each "draw P WIDTH\n" read from its standard input:
//     "picture P W H\n" followed by W × H pixels of 4 bytes (QImage::Format_ARGB32_Premultiplied,
//     row after row), or "blank P\n" when the page could not be drawn.
// A document that cannot be opened makes it end with status 1 before it says anything.

#include <QSize>
#include <QSizeF>
#include <cstdint>

namespace preview {

// A document listing more pages than this is not shown.
inline constexpr int kMostPdfPages = 20000;
// The widest page picture asked for, in pixels.
inline constexpr int kWidestPdfPicture = 4096;
// The most pixels one page picture holds (a very tall page is drawn narrower).
inline constexpr std::int64_t kMostPdfPicturePixels = 12'000'000;

// The size in pixels a page of `points` is drawn at when asked for `width` pixels.
QSize pdfPictureSize(QSizeF points, int width);

// Serves the PDF at `path` on the standard input and output until the input ends; the process's
// exit status.
int servePdfPages(const char* path);

}  // namespace preview
