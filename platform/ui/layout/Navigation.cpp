#include "platform/ui/layout/Navigation.hpp"

#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace ui {

// The content sits below the bar, but the bar counts as safe area: a background that ignores
// the safe area extends under the bar and the status bar, and the bar is drawn over it.
Element NavigationStack(NavigationBar bar, Element content) {
    Element items = HStack({bar.leading, Spacer(), bar.trailing}).padding(horizontalEdges, 16);
    Element title = Text(bar.title).font(Font::system(17, Weight::semibold)).lineLimit(1);
    Element barView = ZStack({items, title})
                          .frame(FrameLimits{.maxWidth = infinity})
                          .frame(std::nullopt, navigationBarHeight);
    if (bar.background)
        barView = barView.background(Fill(*bar.background).ignoresSafeArea(Edge::top));
    Element body = content.frame(FrameLimits{.maxWidth = infinity, .maxHeight = infinity});
    auto underBar = std::make_shared<EnvNode>(
        body.empty() ? std::shared_ptr<Node>(std::make_shared<EmptyNode>()) : body.shared(),
        [](Env& env) { env.safeArea.top += navigationBarHeight; });
    return ZStack(Alignment::top,
                  {Element(underBar).padding(Edge::top, navigationBarHeight), barView});
}

}  // namespace ui
