#pragma once
// Asks the user for one line of text. The answer is not returned: "OK" posts `notificationName`
// with the entered text as the notification's object; "Cancel" posts nothing, except
// "RECORD_RESUME" for a recording being named. Shown above whatever is on top of the window in
// front; with no window up, nothing is shown and nothing is ever posted.

#include <functional>
#include <string>

namespace tallowmark {

// `onCancel`, when given, runs after "Cancel" too.
void presentTextInputAlert(const std::string& title, const std::string& message,
                           const std::string& notificationName, const std::string& text,
                           std::function<void()> onCancel = {});

}  // namespace tallowmark
