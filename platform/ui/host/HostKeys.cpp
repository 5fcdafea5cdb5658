// The keyboard the window gets when no hosted control takes it: Escape closes what is on top,
// the paging keys scroll the main list.

#include <Qt>

#include "platform/ui/detail/HostImpl.hpp"
#include "platform/ui/detail/ScrollNodes.hpp"

namespace ui {

namespace {
// The scroll view that pages: the largest one of the layer that can scroll.
ScrollViewNode* largestScrollable(Node& node, ScrollViewNode* best) {
    if (auto* scroll = dynamic_cast<ScrollViewNode*>(&node); scroll && scroll->maxOffset() > 0) {
        auto area = [](const Node& n) { return n.frame().width() * n.frame().height(); };
        if (!best || area(*scroll) > area(*best))
            best = scroll;
    }
    for (const auto& child : node.children())
        best = largestScrollable(*child, best);
    return best;
}
}  // namespace

ScrollViewNode* HostImpl::pagedScrollView() const {
    const Layer& top = *layers.back();
    return top.tree ? largestScrollable(*top.tree, nullptr) : nullptr;
}

bool HostImpl::keyPress(int key) {
    if (key == Qt::Key_Escape) {
        const Layer& top = *layers.back();
        if (!top.onEscape)
            return false;
        auto escape = top.onEscape;
        escape();
        return true;
    }
    if (focused_)
        return false;
    ScrollViewNode* scroll = pagedScrollView();
    if (!scroll)
        return false;
    switch (key) {
        case Qt::Key_PageDown:
            scroll->page(1);
            break;
        case Qt::Key_PageUp:
            scroll->page(-1);
            break;
        case Qt::Key_Home:
            scroll->scrollToEnd(false);
            break;
        case Qt::Key_End:
            scroll->scrollToEnd(true);
            break;
        default:
            return false;
    }
    setNeedsLayout();
    return true;
}

}  // namespace ui
