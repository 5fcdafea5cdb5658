#pragma once
// Alerts: a title, a message, buttons with roles and an optional one-line text field. Shown by
// Element::alert (bound to a Boolean) or imperatively with presentAlert() over everything else.
// Any button closes the alert.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

struct AlertButton {
    enum class Role { normal, cancel, destructive };
    std::string title{};
    Role role = Role::normal;
    std::function<void()> action{};
    // For alerts with a text field: receives the field's text when the button is tapped.
    std::function<void(const std::string& fieldText)> textAction{};

    static AlertButton plain(std::string title, std::function<void()> action = {}) {
        return {std::move(title), Role::normal, std::move(action), {}};
    }
    static AlertButton cancel(std::string title, std::function<void()> action = {}) {
        return {std::move(title), Role::cancel, std::move(action), {}};
    }
    static AlertButton destructive(std::string title, std::function<void()> action = {}) {
        return {std::move(title), Role::destructive, std::move(action), {}};
    }
};

struct AlertTextField {
    std::string placeholder{};
    std::string text{};  // initial content
};

struct Alert {
    std::string title{};
    std::string message{};
    std::vector<AlertButton> buttons{};  // none → a single "OK"
    std::optional<AlertTextField> textField{};
};

// Shows the alert above every window layer (sheets and covers included) of the foreground
// window. Returns false, showing nothing, when no window is up.
bool presentAlert(Alert alert);

}  // namespace ui
