#include "platform/ui/host/NoticeBand.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/detail/HostImpl.hpp"
#include "platform/ui/host/Notice.hpp"

namespace ui {

namespace {
const double bandHeight = 36;
const double bandMargin = 12;
const double textPadding = 14;
}  // namespace

NoticeBand::NoticeBand(QWidget* surface) : QWidget(surface) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

NoticeBand::~NoticeBand() {
    if (hideTicket_)
        foundation::MainQueue::cancel(hideTicket_);
}

void NoticeBand::show(const std::string& text, double bottomInset) {
    text_ = text;
    if (hideTicket_)
        foundation::MainQueue::cancel(hideTicket_);
    hideTicket_ = foundation::MainQueue::schedule(shownSeconds, [this] {
        hideTicket_ = 0;
        dismiss();
    });
    place(bottomInset);
    QWidget::show();
    raise();
    update();
}

void NoticeBand::place(double bottomInset) {
    QWidget* surface = parentWidget();
    double width = surface->width() - 2 * bandMargin;
    double top = surface->height() - bottomInset - bandMargin - bandHeight;
    setGeometry(QRectF(bandMargin, top, width, bandHeight).toRect());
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
    band.addRoundedRect(QRectF(rect()), bandHeight / 2, bandHeight / 2);
    painter.fillPath(band, QColor(40, 40, 44, 235));
    painter.setPen(QColor(255, 255, 255));
    QFontMetricsF metrics(painter.font());
    QRectF area = QRectF(rect()).adjusted(textPadding, 0, -textPadding, 0);
    QString text = QString::fromStdString(text_).simplified();  // one line, whatever was said
    QString line = metrics.elidedText(text, Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignCenter, line);
}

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
