/*
 * Marks one button as a cover's cancel action by wrapping it in a CancelActionNode, and finds such
 * a button again in a node tree. Both lookups walk depth-first, parent before children: a marked
 * node's button is the first ButtonNode under it, and pressableCancelAction returns the first
 * marked button that is enabled.
 */
#include "platform/ui/controls/CancelAction.hpp"

#include "platform/ui/detail/CancelActionNode.hpp"

namespace ui {

namespace {
ButtonNode* firstButton(Node& node) {
    if (auto* button = dynamic_cast<ButtonNode*>(&node))
        return button;
    for (const auto& child : node.children())
        if (ButtonNode* found = firstButton(*child))
            return found;
    return nullptr;
}
}  // namespace

ButtonNode* CancelActionNode::button() const {
    return firstButton(child());
}

ButtonNode* pressableCancelAction(Node& tree) {
    if (auto* marked = dynamic_cast<CancelActionNode*>(&tree)) {
        ButtonNode* button = marked->button();
        if (button && button->enabled())
            return button;
    }
    for (const auto& child : tree.children())
        if (ButtonNode* found = pressableCancelAction(*child))
            return found;
    return nullptr;
}

Element cancelAction(Element button) {
    // An empty button becomes an EmptyNode, so the marker always has a child to search.
    auto node =
        button.empty() ? std::shared_ptr<Node>(std::make_shared<EmptyNode>()) : button.shared();
    return Element(std::make_shared<CancelActionNode>(node));
}

}  // namespace ui
