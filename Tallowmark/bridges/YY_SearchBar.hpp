#pragma once
// The conversation's search field. A value describing a hosted search field: typing writes the
// text binding at every change; Cancel and the search key end editing, then run onCancel /
// onCommit; the focus binding, when given, moves the keyboard focus both ways. Configured by
// operations that return a changed copy.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Tallowmark/bridges/SearchToken.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/Font.hpp"
#include "platform/ui/core/State.hpp"

namespace tallowmark {

class YY_SearchBar {
  public:
    enum class Style { prominent = 1, minimal = 2 };
    enum class ReturnKey { defaultKey = 0, search = 6 };

    YY_SearchBar(ui::Binding<std::string> text, std::function<void(bool)> onEditingChanged,
                 std::function<void()> onCommit);
    // The title form: the title becomes the placeholder and the editing flag follows editing.
    static YY_SearchBar titled(std::string title, ui::Binding<std::string> text,
                               ui::Binding<bool> isEditing, std::function<void()> onCommit);

    YY_SearchBar focused(ui::Binding<bool> isFocused) const;
    YY_SearchBar searchTokens(ui::Binding<std::vector<SearchToken>> tokens) const;
    YY_SearchBar placeholder(std::string placeholder) const;
    YY_SearchBar font(ui::Font font) const;
    YY_SearchBar foregroundColor(ui::Color color) const;
    YY_SearchBar searchFieldBackgroundColor(ui::Color color) const;
    YY_SearchBar searchBarStyle(Style style) const;
    YY_SearchBar showsCancelButton(bool shows) const;
    YY_SearchBar onCancel(std::function<void()> action) const;
    YY_SearchBar returnKeyType(ReturnKey key) const;
    YY_SearchBar enablesReturnKeyAutomatically(bool enables) const;

    // The hosted field, as it stands now.
    ui::Element element() const;

    const std::optional<std::string>& placeholderText() const { return placeholder_; }
    std::optional<bool> cancelButtonShown() const { return showsCancelButton_; }
    ReturnKey returnKey() const { return returnKeyType_.value_or(ReturnKey::defaultKey); }
    Style style() const { return searchBarStyle_; }

  private:
    template <typename F>
    YY_SearchBar with(F change) const {
        YY_SearchBar copy = *this;
        change(copy);
        return copy;
    }

    ui::Binding<std::string> text_;
    std::optional<ui::Binding<std::vector<SearchToken>>> searchTokens_;
    std::function<void(bool)> onEditingChanged_;
    std::function<void()> onCommit_;
    std::optional<ui::Binding<bool>> isFocused_;
    std::optional<std::string> placeholder_;
    std::optional<ui::Font> font_;
    std::optional<ui::Color> foregroundColor_;
    std::optional<ui::Color> searchFieldBackgroundColor_;
    Style searchBarStyle_ = Style::minimal;
    std::optional<bool> showsCancelButton_;
    std::function<void()> onCancel_ = [] {};
    std::optional<ReturnKey> returnKeyType_;
    std::optional<bool> enablesReturnKeyAutomatically_;
};

}  // namespace tallowmark
