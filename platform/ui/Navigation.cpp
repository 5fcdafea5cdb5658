/*
 * Builds a screen with a fixed-height bar stacked without spacing above content stretched to fill
 * the rest. In the bar, a spacer pushes the leading and trailing items apart, and the one-line
 * title is centred over them.
 */
#include "platform/ui/Navigation.hpp"

#include "platform/ui/Shape.hpp"
#include "platform/ui/Spacer.hpp"
#include "platform/ui/Stack.hpp"
#include "platform/ui/Text.hpp"

namespace ui {

Element NavigationStack(NavigationBar bar, Element content) {
    Element items = HStack({bar.leading, Spacer(), bar.trailing}).padding(horizontalEdges, 16);
    Element title = Text(bar.title).font(Font::system(17, Weight::semibold)).lineLimit(1);
    Element barView = ZStack({items, title})
                          .frame(FrameLimits{.maxWidth = infinity})
                          .frame(std::nullopt, navigationBarHeight);
    // The background reaches under the top safe area while the bar's items keep their place.
    if (bar.background)
        barView = barView.background(Fill(*bar.background).ignoresSafeArea(Edge::top));
    return VStack(
        {.spacing = 0},
        {barView, content.frame(FrameLimits{.maxWidth = infinity, .maxHeight = infinity})});
}

}  // namespace ui
