#pragma once
// Every page of a PDF, one under the other, fitted to the width. The pictures are drawn by the PDF
// helper (PdfHelper.hpp) as the pages come into view; only the pages in view and their near
// neighbours keep theirs.

#include <QAbstractScrollArea>
#include <QImage>
#include <map>
#include <memory>
#include <vector>

#include "platform/preview/PdfHelper.hpp"

namespace preview {

class PdfPagesView : public QAbstractScrollArea {
  public:
    // The helper is the previewer's: once it is gone the pages stay blank.
    PdfPagesView(QWidget* parent, std::weak_ptr<PdfHelper> helper);
    ~PdfPagesView() override;

    // The pages that have a picture now, in order.
    std::vector<int> pagesWithPictures() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    struct Picture {
        QImage image;
        int width = 0;  // the width in pixels it was asked for
    };
    int pageWidth() const;
    int pictureWidth() const;
    void layoutPages();
    // The first and last page in view.
    std::pair<int, int> pagesInView() const;
    void askForPagesInView();
    void take(int page, int width, const QImage& image);

    std::weak_ptr<PdfHelper> helper_;
    std::vector<QSizeF> sizes_;
    std::vector<int> tops_;  // of each page, and the end of the last one
    std::map<int, Picture> pictures_;
};

}  // namespace preview
