// Searching the conversation by kind and tag: the search row keeps the search and asks for it,
// and the search panel stands in the list's place while the field is edited. Everything searches
// the screen's own store; nothing here writes to it.

#include <string>

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/app/SearchRow.hpp"
#include "Tallowmark/app/SearchView.hpp"

namespace tallowmark {

namespace {
constexpr const char* kSearchRowKey = "search-row";
}  // namespace

ui::Element Main::searchRow() {
    return embed<SearchRow>(kSearchRowKey,
                            {.showsField = !*showBKImage_,
                             .search = [this](const std::string& text, const std::string& kind) {
                                 search(text, kind);
                             }});
}

SearchRow* Main::searchBar() const {
    return findChild<SearchRow>(kSearchRowKey);
}

bool Main::isSearching() const {
    const SearchRow* bar = searchBar();
    return bar && bar->isSearching();
}

const std::string& Main::searchType() const {
    static const std::string none;
    const SearchRow* bar = searchBar();
    return bar ? bar->kind() : none;
}

std::string Main::searchTokenImage() const {
    const SearchRow* bar = searchBar();
    return bar ? bar->tokenImage() : std::string();
}

void Main::clearSearch() {
    if (SearchRow* bar = searchBar())
        bar->clear();
}

void Main::endSearchEditing() {
    if (SearchRow* bar = searchBar())
        bar->endEditing();
}

void Main::cancelSearch() {
    if (SearchRow* bar = searchBar())
        bar->cancel();
}

ui::Element Main::searchPanel() {
    SearchView& panel = child<SearchView>("searchpanel", searchBar()->kindBinding(), false, "");
    return ui::Element(panel);
}

}  // namespace tallowmark
