/*
 * A thin front for HostImpl, which does all the work; here only the choice of foreground host
 * lives. That choice is a function-local static: the first host constructed becomes foreground,
 * makeForeground takes it over, and destroying the foreground host leaves it null. The free
 * presentAlert sends an alert to that host and returns false when there is none.
 */
#include "platform/ui/host/Host.hpp"

#include <QPainter>

#include "platform/ui/host/HostImpl.hpp"

namespace ui {

namespace {
Host*& foregroundHost() {
    static Host* host = nullptr;
    return host;
}
}  // namespace

bool presentAlert(Alert alert) {
    Host* host = Host::foreground();
    if (!host)
        return false;
    return host->presentAlert(std::move(alert));
}

Host::Host(QSizeF size, EdgeInsets safeArea)
    : impl_(std::make_unique<HostImpl>(*this, size, safeArea)) {
    // Later hosts become foreground only through makeForeground.
    if (!foregroundHost())
        foregroundHost() = this;
}

Host::~Host() {
    // No other host takes over; foreground() is null until some host calls makeForeground.
    if (foregroundHost() == this)
        foregroundHost() = nullptr;
}

// Nothing is built here: the rebuild runs in the next queued update.
void Host::setRoot(std::unique_ptr<View> root) {
    // The old root's views may still own actions of the tree on screen (onDisappear): they go
    // after the next update has run those.
    if (impl_->root)
        impl_->retired.push_back(std::move(impl_->root));
    impl_->root = std::move(root);
    impl_->rebuildNeeded = true;
    scheduleHostUpdates();
}

View* Host::root() const {
    return impl_->root.get();
}
QWidget* Host::surface() const {
    return impl_->surface.get();
}
QSizeF Host::size() const {
    return impl_->size;
}
void Host::resize(QSizeF size) {
    impl_->resize(size);
}
EdgeInsets Host::safeArea() const {
    return impl_->safeArea;
}
void Host::update() {
    impl_->update();
}
bool Host::needsUpdate() const {
    // Also true while a view waits for re-evaluation, not only for a rebuild or layout.
    return impl_->rebuildNeeded || impl_->evaluationNeeded || impl_->layoutNeeded;
}
void Host::setNeedsLayout() {
    impl_->setNeedsLayout();
}

std::vector<Node*> Host::layerTrees() const {
    std::vector<Node*> trees;
    for (auto& layer : impl_->layers)
        if (layer->tree)
            trees.push_back(layer->tree.get());
    return trees;
}

bool Host::presentAlert(Alert alert) {
    return impl_->presentAlert(std::move(alert));
}
void Host::endEditing() {
    impl_->endEditing();
}
void Host::pointerDown(QPointF point) {
    impl_->touches.down(point);
}
void Host::pointerMove(QPointF point) {
    impl_->touches.move(point);
}
void Host::pointerUp(QPointF point) {
    impl_->touches.up(point);
}
void Host::wheel(QPointF point, double deltaY) {
    impl_->touches.wheel(point, deltaY);
}

QImage Host::snapshot(double scale) const {
    // The image has size × scale device pixels, while the device pixel ratio lets the surface
    // paint in points. A 390 × 844 host at scale 2 gives 780 × 1688 pixels over a white
    // background.
    QImage image((impl_->size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    impl_->surface->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

Host* Host::foreground() {
    return foregroundHost();
}
void Host::makeForeground() {
    foregroundHost() = this;
}

}  // namespace ui
