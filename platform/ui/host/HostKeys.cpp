// The keyboard the window gets when no hosted control takes it: Escape closes what is on top or
// ends editing, the paging keys scroll the main list.

#include <Qt>

#include "platform/ui/detail/CancelActionNode.hpp"
#include "platform/ui/host/HostImpl.hpp"

namespace ui {

namespace {
// The scroll view that pages: the largest one of the layer that can scroll.
Node* largestScrollable(Node& node, Node* best) {
    if (Scrollable* scroll = node.scrollable(); scroll && scroll->maxOffset() > 0) {
        auto area = [](const Node& n) { return n.frame().width() * n.frame().height(); };
        if (!best || area(node) > area(*best))
            best = &node;
    }
    for (const auto& child : node.children())
        best = largestScrollable(*child, best);
    return best;
}

// Rows far below are only estimated until they come near the screen; once measured they may
// lengthen the content, so the end is aimed at again until it stays put.
const int endSettlePasses = 8;
}  // namespace

Node* HostImpl::pagedScrollView() const {
    const Layer& top = *layers.back();
    return top.tree ? largestScrollable(*top.tree, nullptr) : nullptr;
}

// Escape leaves what is on top as its own way out does: a sheet, alert or menu by itself, a
// cover by its cancel action. With nothing to close, an editing field gives the keyboard back to
// the window, where the paging keys move the list again.
bool HostImpl::escape() {
    const Layer& top = *layers.back();
    if (top.onEscape) {
        auto answer = top.onEscape;
        answer();
        return true;
    }
    if (ButtonNode* cancel = top.tree ? pressableCancelAction(*top.tree) : nullptr) {
        cancel->trigger();
        return true;
    }
    if (focused_) {
        endEditing();
        return true;
    }
    return false;
}

void HostImpl::scrollToBottom() {
    for (int pass = 0; pass < endSettlePasses; ++pass) {
        Node* paged = pagedScrollView();
        Scrollable* scroll = paged ? paged->scrollable() : nullptr;
        if (!scroll || (pass > 0 && scroll->offset() >= scroll->maxOffset()))
            return;
        scroll->scrollToEnd(true);
        setNeedsLayout();
        update();
    }
}

bool HostImpl::keyPress(int key) {
    if (key == Qt::Key_Escape)
        return escape();
    if (focused_)
        return false;
    if (key == Qt::Key_End) {
        if (!pagedScrollView())
            return false;
        scrollToBottom();
        return true;
    }
    Node* paged = pagedScrollView();
    if (!paged)
        return false;
    Scrollable* scroll = paged->scrollable();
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
        default:
            return false;
    }
    setNeedsLayout();
    return true;
}

}  // namespace ui
