#pragma once
// Qt PDF's reading of a document, for the measuring helper (PdfProbe.hpp): it may loop for ever
// inside a hostile file, so it runs only in that helper.

namespace preview {

// The number of pages of the PDF at `path`, each of them measured; -1 when it cannot be read.
int pdfPageCount(const char* path);

}  // namespace preview
