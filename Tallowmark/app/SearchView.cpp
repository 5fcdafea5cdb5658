/*
 * The search panel's buttons. Each kind button writes its code into `searchType_`. The tag button
 * toggles `isShowTagView_`, which presents the tag grid as a full-screen cover. The grid writes
 * through a binding that stores the choice in both `tagName_` and `searchType_`, so reopening the
 * grid marks the last tag chosen.
 */
#include "Tallowmark/app/SearchView.hpp"

#include "Tallowmark/app/SearchTagGrid.hpp"
#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/model/Fonts.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {
namespace {

ui::Element picture(const char* name) {
    using namespace ui;
    // The reader takes all the space offered, and the outer frame of the proxy's size centres the
    // fixed 40×40 image in it.
    return GeometryReader([name](const GeometryProxy& proxy) {
        return Image(name).resizable().frame(40, 40).frame(proxy.width(), proxy.height());
    });
}

ui::Element label(const char* text, const char* pictureName) {
    using namespace ui;
    return VStack({picture(pictureName), Text(foundation::localized(text))
                                             .font(uiFont(fontPingFang13()))
                                             .foregroundColor(Color::named("Color184184184"))});
}

}  // namespace

SearchView::SearchView(ui::Binding<std::string> searchType, bool isShowTagView, std::string tagName)
    : searchType_(std::move(searchType)),
      isShowTagView_(isShowTagView),
      tagName_(std::move(tagName)) {}

// `code` is kept as a pointer in the tap closure, so callers pass string literals; it becomes the
// search kind unchanged, and also ends the button's accessibility identifier.
ui::Element SearchView::kindButton(const char* text, const char* pictureName, const char* code) {
    return ui::Button(label(text, pictureName), [this, code] { searchType_.set(code); })
        .accessibilityIdentifier(std::string("search.kind.") + code);
}

ui::Element SearchView::tagButton() {
    using namespace ui;
    // The chosen tag goes straight into the search kind; no memo or store is involved.
    Binding<std::string> chosen([this] { return tagName_.get(); },
                                [this](std::string name) {
                                    // Keeping the name in `tagName_` is what lets the next opening
                                    // of the grid mark it as current.
                                    tagName_.set(name);
                                    searchType_.set(std::move(name));
                                });
    // The tap flips the flag rather than setting it, and the cover is shown while the flag is
    // true.
    return Button(label("Tag", "Search_Tag"), [this] { isShowTagView_.set(!*isShowTagView_); })
        .accessibilityIdentifier("search.tag")
        .fullScreenCover(isShowTagView_.binding(), [this, chosen](const DismissAction& dismiss) {
            // The current tag is read when the cover's content is built, so it reflects the last
            // choice stored through `chosen`.
            return searchTagGrid(chosen, *tagName_, dismiss);
        });
}

ui::Element SearchView::body() {
    using namespace ui;
    // Every row is centred, spans the full width and is at most 64 points high.
    auto row = [](std::vector<Element> cells) {
        return HStack(std::move(cells))
            .frame({.maxWidth = infinity, .maxHeight = 64, .alignment = Alignment::center});
    };
    // The third row holds the tag button and two plain pictures, giving it the same three cells as
    // the kind rows above.
    return VStack({Text(foundation::localized("Distribution List")).font(uiFont(fontPingFang17())),
                   row({kindButton("Text", "Search_Text", "1"),
                        kindButton("Audio", "Search_Reccording", "3"),
                        kindButton("Todo", "Search_Todo", "7")}),
                   row({kindButton("Reminder", "Search_Remaind", "8"),
                        kindButton("Documents", "Search_File", "5"),
                        kindButton("Location", "Search_Location", "6")}),
                   row({tagButton(), picture("Search_Tag1"), picture("Search_Tag1")})})
        .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading})
        .accessibilityIdentifier("search.panel");
}

}  // namespace tallowmark
