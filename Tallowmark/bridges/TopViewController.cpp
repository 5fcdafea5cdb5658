/*
 * Picks where a free-standing alert goes: the host in front and its last layer tree.
 */
#include "Tallowmark/bridges/TopViewController.hpp"

#include "platform/ui/host/Host.hpp"

namespace tallowmark {

ui::Host* foregroundKeyWindow() {
    return ui::Host::foreground();
}

ui::Node* topMostViewController(ui::Host& window) {
    auto layers = window.layerTrees();
    // The last tree counts as topmost; no trees gives null.
    return layers.empty() ? nullptr : layers.back();
}

}  // namespace tallowmark
