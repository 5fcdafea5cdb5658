#pragma once
// A hosted one-line search field with a magnifier, placeholder, clear button, return (search)
// action and a Cancel button. Typing writes `text` at every change (user edits only); Cancel and
// return end editing, then run onCancel / onCommit. onEditingChanged(true/false) follows focus.

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/Font.hpp"
#include "platform/ui/core/State.hpp"

namespace ui {

// The label an on-screen keyboard gives its Enter key while the field has the focus.
enum class ReturnKey { defaultKey, search };

struct SearchFieldOptions {
    Binding<std::string> text{};
    Binding<bool> focused{};  // optional
    std::string placeholder{};
    std::string cancelTitle = "Cancel";
    std::optional<bool> showsCancelButton{};  // nullopt: shown while editing (see below)
    // With showsCancelButton nullopt: false leaves the button as it is (hidden at first).
    bool cancelButtonFollowsEditing = true;
    ReturnKey returnKey = ReturnKey::defaultKey;
    bool returnKeyNeedsText = false;  // Enter does nothing while the field is empty
    bool prominent = false;           // a bar drawn behind the field; otherwise the field alone
    Font font = Font::body();
    std::optional<Color> textColor{};
    std::optional<Color> fieldBackground{};
    std::function<void(bool editing)> onEditingChanged{};
    std::function<void()> onCommit{};
    std::function<void()> onCancel{};
};

Element SearchField(SearchFieldOptions options);

}  // namespace ui
