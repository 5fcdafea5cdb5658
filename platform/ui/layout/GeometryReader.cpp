/*
 * Sizes a geometry reader to what it is offered and builds its content from a proxy that describes
 * the placed frame. sizeThatFits only picks the size; placeChildren rebuilds the content whenever
 * nothing has been built yet or the frame's size differs from the last build. On a rebuild it
 * computes safe-area insets from the environment, then it measures and places the single child at
 * the frame's top-left corner at the size the child chooses.
 */
#include "platform/ui/layout/GeometryReader.hpp"

#include <cmath>

#include "platform/ui/core/Nodes.hpp"

namespace ui {

QSizeF GeometryReaderNode::sizeThatFits(const Proposal& p) {
    // An open or infinite dimension becomes 10 points: a proposal of {nullopt, infinity} gives
    // 10×10.
    const double fallback = 10;
    double width = p.width.value_or(fallback), height = p.height.value_or(fallback);
    if (!std::isfinite(width))
        width = fallback;
    if (!std::isfinite(height))
        height = fallback;
    return {width, height};
}

void GeometryReaderNode::placeChildren() {
    // Only a change in size, not in position, triggers a rebuild, so frameInWindow holds the frame
    // from the last rebuild.
    if (!builtFor_ || builtFor_->size() != frame_.size() || children().empty()) {
        GeometryProxy proxy;
        proxy.size = frame_.size();
        proxy.frameInWindow = frame_;
        const QRectF& area = env_.layerRect;
        const EdgeInsets& safe = env_.safeArea;
        // Each inset is how far the frame reaches into the layer's safe margin on that side,
        // floored at 0: with layer top 0, safe top 44 and frame top 20, the top inset is 24.
        proxy.safeAreaInsets = {
            std::max(0.0, area.top() + safe.top - frame_.top()),
            std::max(0.0, area.left() + safe.leading - frame_.left()),
            std::max(0.0, frame_.bottom() - (area.bottom() - safe.bottom)),
            std::max(0.0, frame_.right() - (area.right() - safe.trailing)),
        };
        clearChildren();
        Element content = owner_.run([&] { return content_(proxy); });
        addChild(content.empty() ? std::make_shared<EmptyNode>() : content.shared());
        // The new content is prepared before the measure and place calls below.
        prepareChildren();
        builtFor_ = frame_;
    }
    Node& content = *children()[0];
    QSizeF size = content.measure(Proposal::of(frame_.size()));
    content.place(QRectF(frame_.topLeft(), size));
}

Element GeometryReader(std::function<Element(const GeometryProxy&)> content) {
    return Element(std::make_shared<GeometryReaderNode>(std::move(content)));
}

}  // namespace ui
