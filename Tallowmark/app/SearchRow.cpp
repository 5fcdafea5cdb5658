/*
 * Shows the search row: a tappable token picture for the chosen kind and the search field. Changes
 * to the text or to the kind both run inputs().search with the pair. Tapping the token clears both
 * and ends editing; cancelling the bar clears both but leaves the editing state to the bar.
 */
#include "Tallowmark/app/SearchRow.hpp"

#include <utility>

#include "Tallowmark/bridges/YY_SearchBar.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {

ui::Element SearchRow::body() {
    using namespace ui;
    return HStack({Spacer(5), tokenPicture(), field()})
        .onChange<std::string>(*text_,
                               [this](const std::string& text) { inputs().search(text, *kind_); })
        .onChange<std::string>(*kind_, [this](const std::string& kind) {
            inputs().search(*text_, kind);
            // A kind of three or more characters ends editing, so the keyboard goes away.
            if (kind.size() >= 3)
                endEditing();
        });
}

ui::Element SearchRow::field() {
    return ui::when(inputs().showsField, [this] {
        return YY_SearchBar::titled(foundation::localized("Search"), text_.binding(),
                                    isSearching_.binding(), [] {})
            .showsCancelButton(*isSearching_)
            .onCancel([this] { cancel(); })
            .returnKeyType(YY_SearchBar::ReturnKey::search)
            .element()
            .frame(std::nullopt, 60)
            .accessibilityIdentifier("search.field")
            .layoutPriority(1);
    });
}

// The location code has a picture of its own here too, the one of its button in the panel.
std::string SearchRow::tokenImage() const {
    static constexpr std::pair<const char*, const char*> kPictures[] = {
        {"1", "Search_Text"},    {"3", "Search_Reccording"}, {"7", "Search_Todo"},
        {"8", "Search_Remaind"}, {"5", "Search_File"},       {"9", "Search_Tag"},
        {"6", "Search_Location"}};
    const std::string& kind = *kind_;
    // The first code found in table order wins, so a kind containing "1" and "7" shows
    // "Search_Text".
    for (const auto& [code, picture] : kPictures) {
        if (kind.find(code) != std::string::npos)
            return picture;
    }
    // An unmatched kind of three or more characters is used as the image name itself; a shorter
    // one gives an empty name.
    return kind.size() >= 3 ? kind : std::string();
}

ui::Element SearchRow::tokenPicture() {
    using namespace ui;
    // No token is shown while no kind is chosen.
    if (kind_->empty())
        return {};
    return Image(tokenImage())
        .resizable()
        .scaledToFill()
        .frame(20, 20)
        .offset(5, 0)
        .onTapGesture([this] { withAnimation([this] { clear(); }); })
        .accessibilityIdentifier("search.token");
}

void SearchRow::clear() {
    kind_.set("");
    text_.set("");
    // The search runs with the already cleared values, so the results reset along with the row.
    inputs().search(*text_, *kind_);
    AddMemo::hideKeyboard();
    isSearching_.set(false);
}

// A chosen tag ends the search's editing as the search key would, so that the next tap on the
// field opens the panel again.
void SearchRow::endEditing() {
    isSearching_.set(false);
    AddMemo::hideKeyboard();
}

// Unlike clear, the keyboard and isSearching_ are left to the search bar's own cancel handling.
void SearchRow::cancel() {
    text_.set("");
    kind_.set("");
    inputs().search(*text_, *kind_);
}

}  // namespace tallowmark
