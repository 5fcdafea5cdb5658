/*
 * Defines View's out-of-line members: observer subscriptions that trigger a rebuild, and recursive
 * pruning of child view objects not marked on screen in the given pass.
 */
#include "platform/ui/View.hpp"

namespace ui {

View::~View() = default;

void View::observe(foundation::Observable& object) {
    subscriptions_.push_back(object.subscribe([] { invalidate(); }));
}

void View::pruneChildren(std::uint64_t pass) {
    for (auto it = children_.begin(); it != children_.end();) {
        if (it->second->onScreenPass_ != pass) {
            it = children_.erase(it);
        } else {
            it->second->pruneChildren(pass);
            ++it;
        }
    }
}

}  // namespace ui
