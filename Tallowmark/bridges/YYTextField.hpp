#pragma once
// The delegate of a one-line text field that keeps a text binding in step with the field. No
// screen uses a text field of this kind; the delegate stands ready for one.

#include <string>

#include "platform/ui/core/State.hpp"

namespace tallowmark {

struct YYTextField {
    class Coordinator {
      public:
        explicit Coordinator(ui::Binding<std::string> text) : text(std::move(text)) {}

        // Any move of the caret or selection writes the field's whole text, changed or not.
        void textFieldDidChangeSelection(const std::string& fieldText) { text.set(fieldText); }

        ui::Binding<std::string> text;
        bool didBecomeFirstResponder = false;
    };
};

}  // namespace tallowmark
