/*
 * Describes the conversation's search field as a value and turns it into the hosted search field.
 * The constructor takes the text binding and the two callbacks; each configuring call copies the
 * value through with() and changes one field, so calls chain and the original never changes.
 * element() reads every field once and leaves whatever is unset to the field's own default. Tokens
 * are passed on by their text only.
 */
#include "Tallowmark/bridges/YY_SearchBar.hpp"

#include "platform/foundation/Localization.hpp"
#include "platform/ui/controls/SearchTokens.hpp"

namespace tallowmark {

// Every other setting starts unset; searchBarStyle_ starts minimal and onCancel_ as a no-op.
YY_SearchBar::YY_SearchBar(ui::Binding<std::string> text,
                           std::function<void(bool)> onEditingChanged,
                           std::function<void()> onCommit)
    : text_(std::move(text)),
      onEditingChanged_(std::move(onEditingChanged)),
      onCommit_(std::move(onCommit)) {}

YY_SearchBar YY_SearchBar::titled(std::string title, ui::Binding<std::string> text,
                                  ui::Binding<bool> isEditing, std::function<void()> onCommit) {
    // The editing flag is written on each start and end of editing, through a copy of the binding
    // held by the callback.
    YY_SearchBar bar(
        std::move(text), [isEditing](bool editing) { isEditing.set(editing); },
        std::move(onCommit));
    // The title sets only the placeholder; no separate title is kept.
    bar.placeholder_ = std::move(title);
    return bar;
}

YY_SearchBar YY_SearchBar::focused(ui::Binding<bool> isFocused) const {
    // Capturing by reference is enough because with() runs the change before it returns.
    return with([&](YY_SearchBar& b) { b.isFocused_ = isFocused; });
}
YY_SearchBar YY_SearchBar::searchTokens(ui::Binding<std::vector<SearchToken>> tokens) const {
    return with([&](YY_SearchBar& b) { b.searchTokens_ = tokens; });
}
YY_SearchBar YY_SearchBar::placeholder(std::string placeholder) const {
    return with([&](YY_SearchBar& b) { b.placeholder_ = placeholder; });
}
YY_SearchBar YY_SearchBar::font(ui::Font font) const {
    return with([&](YY_SearchBar& b) { b.font_ = font; });
}
YY_SearchBar YY_SearchBar::foregroundColor(ui::Color color) const {
    return with([&](YY_SearchBar& b) { b.foregroundColor_ = color; });
}
YY_SearchBar YY_SearchBar::searchFieldBackgroundColor(ui::Color color) const {
    return with([&](YY_SearchBar& b) { b.searchFieldBackgroundColor_ = color; });
}
YY_SearchBar YY_SearchBar::searchBarStyle(Style style) const {
    return with([&](YY_SearchBar& b) { b.searchBarStyle_ = style; });
}
YY_SearchBar YY_SearchBar::showsCancelButton(bool shows) const {
    return with([&](YY_SearchBar& b) { b.showsCancelButton_ = shows; });
}
YY_SearchBar YY_SearchBar::onCancel(std::function<void()> action) const {
    return with([&](YY_SearchBar& b) { b.onCancel_ = action; });
}
YY_SearchBar YY_SearchBar::returnKeyType(ReturnKey key) const {
    return with([&](YY_SearchBar& b) { b.returnKeyType_ = key; });
}
YY_SearchBar YY_SearchBar::enablesReturnKeyAutomatically(bool enables) const {
    return with([&](YY_SearchBar& b) { b.enablesReturnKeyAutomatically_ = enables; });
}

ui::Element YY_SearchBar::element() const {
    ui::SearchFieldOptions options;
    options.text = text_;
    if (isFocused_)
        options.focused = *isFocused_;
    // An unset placeholder shows as an empty one.
    options.placeholder = placeholder_.value_or("");
    options.cancelTitle = foundation::localized("Cancel");
    // Without a choice the Cancel button stays as it is: hidden until a caller shows it.
    options.showsCancelButton = showsCancelButton_;
    // The Cancel button does not appear or hide by itself when editing starts or ends; only
    // showsCancelButton_ decides.
    options.cancelButtonFollowsEditing = false;
    options.returnKey =
        returnKeyType_ == ReturnKey::search ? ui::ReturnKey::search : ui::ReturnKey::defaultKey;
    // Unset means the return key works even on an empty field.
    options.returnKeyNeedsText = enablesReturnKeyAutomatically_.value_or(false);
    // Only prominent turns this on; the default minimal style leaves it off.
    options.prominent = searchBarStyle_ == Style::prominent;
    if (font_)
        options.font = *font_;
    // Unset colours stay unset here, so the field uses its own.
    options.textColor = foregroundColor_;
    options.fieldBackground = searchFieldBackgroundColor_;
    options.onEditingChanged = onEditingChanged_;
    options.onCommit = onCommit_;
    options.onCancel = onCancel_;
    // No token binding gives no token list at all, while a bound empty list gives an empty one;
    // the texts are read once, as they stand when element() runs.
    std::optional<std::vector<std::string>> tokens;
    if (searchTokens_) {
        tokens.emplace();
        for (const SearchToken& token : searchTokens_->get())
            tokens->push_back(token.text);
    }
    return ui::SearchField(std::move(options), std::move(tokens));
}

}  // namespace tallowmark
