/*
 * Shows a dark notice band near the bottom of the host surface and hides it after a delay.
 * showNotice finds the foreground host and calls show with the safe area's bottom inset. show
 * stores the text, restarts the hide timer on the main queue, sizes and places the band, then
 * raises and repaints it. When the timer fires, dismiss clears the text, so shownNotice returns ""
 * once the band has gone. Placing and painting both use the same whitespace-collapsed text, so the
 * measured height matches what is drawn.
 */
#include "platform/ui/host/NoticeBand.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "platform/ui/host/HostImpl.hpp"
#include "platform/ui/host/Notice.hpp"

namespace ui {

namespace {
// bandHeight is the minimum height of the band, and half of it is the corner radius.
const double bandHeight = 36;
const double bandMargin = 12;
const double textPadding = 14;
const double linePadding = 8;
}  // namespace

NoticeBand::NoticeBand(QWidget* surface) : QWidget(surface) {
    // Clicks pass through the band to the layers beneath, so a notice never blocks input.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

// The scheduled hide captures this, so a pending ticket has to be cancelled before the band goes
// away.
NoticeBand::~NoticeBand() {
    if (hideTicket_)
        foundation::MainQueue::cancel(hideTicket_);
}

void NoticeBand::show(const std::string& text, double bottomInset) {
    text_ = text;
    // A newer notice restarts the timer, so the older notice's timer cannot hide it early.
    if (hideTicket_)
        foundation::MainQueue::cancel(hideTicket_);
    hideTicket_ = foundation::MainQueue::schedule(shownSeconds, [this] {
        // The ticket is cleared before dismiss so that the destructor does not cancel a ticket
        // that has already fired.
        hideTicket_ = 0;
        dismiss();
    });
    place(bottomInset);
    QWidget::show();
    // The band is raised over sibling widgets created after it, such as the layer widgets.
    raise();
    update();
}

// One line where the window is wide enough; in a narrow window the band grows by lines rather
// than cut the reason off.
void NoticeBand::place(double bottomInset) {
    QWidget* surface = parentWidget();
    double width = surface->width() - 2 * bandMargin;
    // The height comes from the wrapped text in the band's inner width. For example, on a 400-wide
    // surface the band is 376 wide and the text gets 348. A text measuring 40 high gives a band of
    // 56, and anything under 20 high keeps the 36 minimum.
    QRectF needed = QFontMetricsF(font()).boundingRect(
        QRectF(0, 0, width - 2 * textPadding, surface->height()), Qt::TextWordWrap, shownText());
    double height = std::max(bandHeight, needed.height() + 2 * linePadding);
    // The band's bottom edge sits bandMargin above the bottom inset.
    double top = surface->height() - bottomInset - bandMargin - height;
    setGeometry(QRectF(bandMargin, top, width, height).toRect());
}

QString NoticeBand::shownText() const {
    // simplified() turns newlines and runs of whitespace into single spaces.
    return QString::fromStdString(text_).simplified();
}

void NoticeBand::dismiss() {
    text_.clear();
    hide();
}

// The same dark band in either appearance, so that it stands out from both.
void NoticeBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath band;
    // A one-line band becomes a pill, and taller bands keep the same 18-point corners.
    band.addRoundedRect(QRectF(rect()), bandHeight / 2, bandHeight / 2);
    painter.fillPath(band, QColor(40, 40, 44, 235));
    painter.setPen(QColor(255, 255, 255));
    QRectF area = QRectF(rect()).adjusted(textPadding, 0, -textPadding, 0);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, shownText());
}

// The safe-area bottom inset keeps the band above the area that the host reserves at the bottom.
bool showNotice(const std::string& text) {
    Host* host = Host::foreground();
    if (!host)
        return false;
    HostImpl& impl = host->impl();
    impl.notice->show(text, impl.safeArea.bottom);
    return true;
}

std::string shownNotice(const Host& host) {
    return host.impl().notice->text();
}

}  // namespace ui
