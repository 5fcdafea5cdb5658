#pragma once
// An alert with one text field whose OK writes the entered text into a binding. No screen shows
// it; it stands beside the text-input alert for callers that want the text rather than a notice.

#include <string>

#include "platform/ui/core/Alert.hpp"
#include "platform/ui/core/State.hpp"

namespace tallowmark {

struct SuperAlert {
    ui::Binding<std::string> folderName;  // receives the entered text on OK
    std::string title;
    std::string message;

    struct Coordinator;
    Coordinator makeCoordinator() const;

    // Cancel only closes; OK writes the field's text (empty when untouched) into `folderName`.
    ui::Alert makeAlert() const;
    // Shows it above the window in front; false when no window is up.
    bool present() const;
};

struct SuperAlert::Coordinator {
    SuperAlert parent;
};

inline SuperAlert::Coordinator SuperAlert::makeCoordinator() const {
    return Coordinator{*this};
}

}  // namespace tallowmark
