#pragma once
// Marks the button beneath it as the one Escape presses (internal; see CancelAction.hpp).

#include "platform/ui/core/Nodes.hpp"

namespace ui {

class CancelActionNode : public PassNode {
  public:
    using PassNode::PassNode;
    // The button beneath, if any.
    ButtonNode* button() const;
};

// The first cancel action in the tree whose button can be pressed now.
ButtonNode* pressableCancelAction(Node& tree);

}  // namespace ui
