/*
 * Lays the pages out as a column fitted to the viewport's width and asks the helper only for those
 * in view plus one neighbour on each side. layoutPages turns the sizes copied at construction into
 * tops_, and pagesInView searches tops_ for the visible range. askForPagesInView drops pictures
 * outside that range and replaces the helper's queue with the missing or stale ones. Pictures
 * arrive through take() and are painted scaled into white page rectangles; pages without one stay
 * white. Resizing and scrolling both lead back to askForPagesInView.
 */
#include "platform/preview/PdfPagesView.hpp"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace preview {

namespace {

constexpr int kMargin = 8;
// A page is shown at most this many times as tall as it is wide.
constexpr double kTallestPage = 20;
// Pages kept drawn beyond those in view, on each side.
constexpr int kPagesAround = 1;

}  // namespace

PdfPagesView::PdfPagesView(QWidget* parent, std::weak_ptr<PdfHelper> helper)
    : QAbstractScrollArea(parent), helper_(std::move(helper)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    if (auto helper = helper_.lock()) {
        // Copied once; a view made before the helper is open keeps an empty list and shows no
        // pages.
        sizes_ = helper->pageSizes();
        helper->setPictureDrawn(
            [this](int page, int width, const QImage& image) { take(page, width, image); });
    }
    layoutPages();
}

PdfPagesView::~PdfPagesView() {
    // The callback captures this, so it is cleared before the view goes.
    if (auto helper = helper_.lock())
        helper->setPictureDrawn({});
}

std::vector<int> PdfPagesView::pagesWithPictures() const {
    std::vector<int> pages;
    for (const auto& [page, picture] : pictures_)
        pages.push_back(page);
    return pages;
}

int PdfPagesView::pageWidth() const {
    return std::max(1, viewport()->width() - 2 * kMargin);
}

int PdfPagesView::pictureWidth() const {
    // Pictures are asked for in device pixels: a 400-pixel page on a 2× screen asks for 800.
    return std::max(1, int(std::lround(pageWidth() * viewport()->devicePixelRatioF())));
}

void PdfPagesView::layoutPages() {
    // tops_ holds one more entry than there are pages, the last being the column's end.
    tops_.assign(1, kMargin);
    for (const QSizeF& size : sizes_) {
        const double ratio = size.width() > 0 ? size.height() / size.width() : 1;
        // Shapes are clamped to between 1/100 and 20 times the width; at a page width of 400, a
        // 612 × 792 page is 518 tall, so tops_ becomes 8, 534.
        const int height = int(std::lround(pageWidth() * std::clamp(ratio, 0.01, kTallestPage)));
        tops_.push_back(tops_.back() + std::max(1, height) + kMargin);
    }
    verticalScrollBar()->setPageStep(viewport()->height());
    // The scroll range is the column's length less one screenful.
    verticalScrollBar()->setRange(0, std::max(0, tops_.back() - viewport()->height()));
}

std::pair<int, int> PdfPagesView::pagesInView() const {
    if (sizes_.empty())
        return {0, -1};
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    // The first page whose end lies below the top of the view, and the last that starts above
    // its bottom.
    const auto first = std::upper_bound(tops_.begin() + 1, tops_.end(), top) - tops_.begin() - 1;
    // With tops_ 8, 534, 1060 and a view from 600 to 900, both first and last are page 1.
    const auto last = std::lower_bound(tops_.begin(), tops_.end() - 1, bottom) - tops_.begin() - 1;
    const int count = int(sizes_.size());
    // Clamping keeps a view scrolled past the end on a valid page.
    return {std::clamp(int(first), 0, count - 1), std::clamp(int(last), 0, count - 1)};
}

void PdfPagesView::askForPagesInView() {
    auto helper = helper_.lock();
    // A viewport no wider than the margins has no room for a picture, so nothing is asked.
    if (!helper || sizes_.empty() || viewport()->width() <= 2 * kMargin)
        return;
    const auto [first, last] = pagesInView();
    const int keptFrom = first - kPagesAround;
    const int keptTo = last + kPagesAround;
    // Pictures more than one page beyond the view are dropped, bounding the memory held.
    std::erase_if(pictures_,
                  [&](const auto& held) { return held.first < keptFrom || held.first > keptTo; });
    std::vector<int> wanted;
    for (int page = std::max(0, keptFrom); page <= std::min(keptTo, int(sizes_.size()) - 1);
         ++page) {
        auto held = pictures_.find(page);
        // A picture asked at another width, as after a resize, is asked for again while it is
        // still shown.
        if (held == pictures_.end() || held->second.width != pictureWidth())
            wanted.push_back(page);
    }
    // The pages in view first, then their neighbours.
    std::stable_partition(wanted.begin(), wanted.end(),
                          [&](int page) { return page >= first && page <= last; });
    // Each call replaces the helper's whole queue, so pages scrolled away are no longer drawn.
    helper->want(std::move(wanted), pictureWidth());
}

void PdfPagesView::take(int page, int width, const QImage& image) {
    const auto [first, last] = pagesInView();
    // A picture for a page scrolled away since it was asked for is not kept.
    if (page < first - kPagesAround || page > last + kPagesAround)
        return;
    pictures_[page] = {image, width};
    viewport()->update();
}

void PdfPagesView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (sizes_.empty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int scrolled = verticalScrollBar()->value();
    const auto [first, last] = pagesInView();
    for (int page = first; page <= last; ++page) {
        const QRect shown(kMargin, tops_[std::size_t(page)] - scrolled, pageWidth(),
                          tops_[std::size_t(page) + 1] - tops_[std::size_t(page)] - kMargin);
        painter.fillRect(shown, Qt::white);
        auto held = pictures_.find(page);
        if (held != pictures_.end())
            painter.drawImage(shown, held->second.image);
    }
}

void PdfPagesView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutPages();
    askForPagesInView();
}

void PdfPagesView::scrollContentsBy(int, int) {
    // The offsets are ignored: paintEvent reads the scroll bar's value itself.
    viewport()->update();
    askForPagesInView();
}

}  // namespace preview
