/*
 * Builds the tag-picking screen: a navigation stack titled "Tag" with a Close button, over a
 * scrolling grid of tag cells in rows of four. Each cell writes its own name into the given
 * binding, and the cell whose name equals `current` gets the marked dot. Choosing a tag never
 * calls `dismiss`; only Close does, so the grid stays up after a choice.
 */
#include "Tallowmark/app/SearchTagGrid.hpp"

#include "platform/foundation/Localization.hpp"
#include "platform/ui/controls/CancelAction.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/Navigation.hpp"
#include "platform/ui/layout/ScrollView.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {

namespace {

// One cell: the named picture over a rounded square, with a dot below whose colour tells whether
// this is the current tag; its accessibility identifier is "searchtag." followed by the name.
ui::Element tagCell(const std::string& name, bool current, ui::Binding<std::string> searchTag) {
    using namespace ui;
    Element badge =
        ZStack({RoundedRectangle(4).fill(Color::named("Color25535")).frame(36, 36), Image(name)});
    Element dot =
        Circle().fill(Color::named(current ? "Audio_Color" : "Color239")).frame(10, 10).clipped();
    // The rectangle content shape makes the whole stack tappable, including the gap between badge
    // and dot.
    return VStack({badge, dot})
        .contentShape(Rectangle())
        .onTapGesture([searchTag, name] { searchTag.set(name); })
        .accessibilityIdentifier("searchtag." + name);
}

}  // namespace

ui::Element searchTagGrid(ui::Binding<std::string> searchTag, std::string current,
                          ui::DismissAction dismiss) {
    using namespace ui;
    std::vector<Element> rows;
    // Whole rows only: 24 names / 4 gives six rows, and any names past the last full row of four
    // would not be shown.
    for (std::size_t row = 0; row < kTagNames.size() / 4; ++row) {
        std::vector<Element> cells;
        for (std::size_t column = 0; column < 4; ++column) {
            // Row 2, column 1 reads index 2 * 4 + 1 = 9, which is "Tag_Game".
            std::string name = kTagNames[row * 4 + column];
            cells.push_back(tagCell(name, name == current, searchTag));
        }
        rows.push_back(HStack({.spacing = 40}, std::move(cells)));
    }
    NavigationBar bar;
    bar.title = foundation::localized("Tag");
    bar.trailing = cancelAction(
        Button(
            Text(foundation::localized("Close")).foregroundColor(Color::named("Color_Black_White")),
            [dismiss] { dismiss(); })
            .accessibilityIdentifier("searchtag.close"));
    Element grid =
        ScrollView(VStack({.spacing = 30}, std::move(rows)).padding(Edge::top, 20), ScrollOptions())
            .background(Fill(Color::named("Color239")).ignoresSafeArea());
    return NavigationStack(std::move(bar), std::move(grid));
}

}  // namespace tallowmark
