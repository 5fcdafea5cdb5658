// Searching the conversation by kind and tag: the kind picture in the search row, the search
// panel in the list's place while the field is edited, and clearing or cancelling a search.
// Everything searches the screen's own store; nothing here writes to it.

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/app/SearchView.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/drawing/Image.hpp"

namespace tallowmark {

// The location code has a picture of its own here too, the one of its button in the panel.
std::string Main::searchTokenImage() const {
    static constexpr std::pair<const char*, const char*> kPictures[] = {
        {"1", "Search_Text"},    {"3", "Search_Reccording"}, {"7", "Search_Todo"},
        {"8", "Search_Remaind"}, {"5", "Search_File"},       {"9", "Search_Tag"},
        {"6", "Search_Location"}};
    const std::string& type = *searchType_;
    for (const auto& [code, picture] : kPictures) {
        if (type.find(code) != std::string::npos)
            return picture;
    }
    return type.size() >= 3 ? type : std::string();
}

void Main::clearSearch() {
    searchType_.set("");
    searchText_.set("");
    search(*searchText_, *searchType_);
    AddMemo::hideKeyboard();
    isSearching_.set(false);
}

// A chosen tag ends the search's editing as the search key would, so that the next tap on the
// field opens the panel again.
void Main::endSearchEditing() {
    isSearching_.set(false);
    AddMemo::hideKeyboard();
}

void Main::cancelSearch() {
    searchText_.set("");
    searchType_.set("");
    search(*searchText_, *searchType_);
}

ui::Element Main::searchTokenPicture() {
    using namespace ui;
    if (searchType_->empty())
        return {};
    return Image(searchTokenImage())
        .resizable()
        .scaledToFill()
        .frame(20, 20)
        .offset(5, 0)
        .onTapGesture([this] { withAnimation([this] { clearSearch(); }); })
        .accessibilityIdentifier("search.token");
}

ui::Element Main::searchPanel() {
    SearchView& panel = child<SearchView>("searchpanel", searchType_.binding(), false, "");
    return ui::Element(panel);
}

}  // namespace tallowmark
