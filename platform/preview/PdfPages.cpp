#include "platform/preview/PdfPages.hpp"

#include <QPdfDocument>
#include <QString>

namespace preview {

int pdfPageCount(const char* path) {
    QPdfDocument document;
    document.load(QString::fromLocal8Bit(path));
    if (document.status() != QPdfDocument::Status::Ready)
        return -1;
    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page)
        (void)document.pagePointSize(page);
    return pages;
}

}  // namespace preview
